/*
 * Turns an error code into its fixed text by direct array indexing, either printed to the console
 * or handed back as a string.
 */
#include "arith/messages.h"

#include "platform/console.h"

// The order must follow enum Message: msg_divide_by_zero is 1, so it picks the second text.
static const char *const message_texts[msg_count] = {
    "** Overflow **",
    "** Divide by zero **",
    "** Zero Argument **",
    "** Negative Argument **",
    "** Argument not Integer **",
    "** Argument Invalid **",
    "** Insufficient Memory **",
    "** Interrupted **",
    "** Help file numbra.hlp not found **",
};

// m must be below msg_count, which is the table's size and has no text.
const char *message_text(Message m) { return message_texts[m]; }

int fail(Message m) {
    out_text(message_texts[m]);
    out_char('\n');
    return 0;
}
