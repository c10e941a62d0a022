#include "platform/messages.h"

#include <cstdarg>

#include "platform/console.h"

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
};
static_assert(sizeof message_texts / sizeof message_texts[0] == msg_count);

const char *message_text(Message m) { return message_texts[m]; }

static void print_message(Message m, va_list args) {
    out_vformat(message_texts[m], args);
    out_char('\n');
}

void say(Message m, ...) {
    va_list args;
    va_start(args, m);
    print_message(m, args);
    va_end(args);
}

int fail(Message m, ...) {
    va_list args;
    va_start(args, m);
    print_message(m, args);
    va_end(args);
    return 0;
}
