// The calculator's shared error messages, in one table. A routine that
// detects an error prints its message with `fail` and returns its 0 at once:
//     if (exponent > limit) return fail(msg_overflow);
#pragma once

enum Message {
    msg_overflow,
    msg_divide_by_zero,
    msg_zero_argument,
    msg_negative_argument,
    msg_argument_not_integer,
    msg_argument_invalid,
    msg_insufficient_memory,
    msg_interrupted,
    msg_help_file_missing,
    msg_count
};

// Prints the message on a line of its own and returns 0.
[[nodiscard]] int fail(Message m);
// The text of a message, without the newline.
const char *message_text(Message m);
