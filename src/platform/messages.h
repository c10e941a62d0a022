// The calculator's messages, in one table: the shared error messages, those
// of the financial solver and of the calendar, and the two that carry values
// (a disk error names the file and the reason, the rate solver says how many
// passes it made). A routine that detects an error prints its message with
// `fail` and returns its 0 at once:
//     if (exponent > limit) return fail(msg_overflow);
// `say` prints a message without failing.
#pragma once
#include "platform/console.h"

enum Message {
    msg_overflow,
    msg_divide_by_zero,
    msg_zero_argument,
    msg_negative_argument,
    msg_argument_not_integer,
    msg_argument_invalid,
    msg_insufficient_memory,
    msg_interrupted,
    // The time-value-of-money solver.
    msg_rate_zero,
    msg_periods_not_positive,
    msg_both_values_zero,
    msg_rate_negative,
    msg_stopped_after,  // int: the passes made
    // Dates.
    msg_invalid_year,
    msg_invalid_month,
    msg_invalid_day,
    // The record files.
    msg_disk_error,      // const char *: the file name; const char *: the reason
    msg_damaged_record,  // const char *: the file name
    // A saved session.
    msg_line_not_kept,
    // F1 with no help file anywhere.
    msg_help_file_missing,
    // Undo and redo, and the last operand.
    msg_nothing_to_undo,
    msg_nothing_to_redo,
    msg_too_large_to_undo,
    msg_no_last_x,
    // A script line longer than a line can hold.
    msg_line_too_long,
    msg_count
};

// The text of a message (a printf format for those that take values),
// without the newline.
const char *message_text(Message m);

// Prints the message on a line of its own.
void say(Message m);

// Prints a message that takes values, with them, on a line of its own.
template <typename... Values>
void say(Message m, Values... values) {
    message_begin();
    out_format(message_text(m), values...);
    out_char('\n');
    message_end();
}

// Prints the message (with the values it takes) and returns 0.
template <typename... Values>
[[nodiscard]] int fail(Message m, Values... values) {
    say(m, values...);
    return 0;
}
