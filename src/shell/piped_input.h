// Line input from a pipe or file: LF ends a line, a CR before it is dropped,
// a line is cut to 254 characters. A byte the line editor would never accept
// (a control other than tab, a byte above 0x7E, such as any byte of a UTF-8
// sign) becomes unreadable_byte, which is no command and no part of a
// number: its word fails at that place with the error line of number entry,
// and the echo shows it, so a script never computes with a number from
// which a character silently vanished.
#pragma once

// What a byte outside printable ASCII (tab apart) reads as.
constexpr char unreadable_byte = '?';

// Reads one line from descriptor fd into line (at most size - 1 characters).
// Returns 1 with a line, 0 at the end of input (a last line without LF still counts).
[[nodiscard]] int read_piped_line(int fd, char *line, int size);

// Forgets what was read ahead, before lines are read from another input.
void piped_input_reset();
