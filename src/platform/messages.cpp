/*
 * Turns a Message into its text by table lookup and prints plain ones as one line, between
 * message_begin and message_end.
 */
#include "platform/messages.h"

#include "platform/console.h"

// The enum value is the index, so entries must keep the enum's order: msg_divide_by_zero is 1 and
// picks the second text.
static const char *const message_texts[] = {
    "** Overflow **",
    "** Divide by zero **",
    "** Zero Argument **",
    "** Negative Argument **",
    "** Argument not Integer **",
    "** Argument Invalid **",
    "** Insufficient Memory **",
    "** Interrupted **",
    "** Interest rate is zero **",
    "** Number of periods negative or zero **",
    "** Both PV and FV are zero **",
    "** Interest rate negative **",
    "** Stopped after %i iterations ** ",
    "** Invalid year **",
    "** Invalid month **",
    "** Invalid day **",
    "** Disk error on %s: %s **",
    "** Disk error on %s: damaged record **",
    "** Line not saved; the session is as it was before it **",
    "** Help file numbra.hlp not found **",
    "** Nothing to undo **",
    "** Nothing to redo **",
    "** Too many changes to undo; earlier lines can no longer be undone **",
    "** No last x **",
};
static_assert(sizeof message_texts / sizeof message_texts[0] == msg_count);

const char *message_text(Message m) { return message_texts[m]; }

// Passes no values, so texts with %s or %i need the template overload; fail(m) without values ends
// up here.
void say(Message m) {
    message_begin();
    out_text(message_texts[m]);
    out_char('\n');
    message_end();
}
