// Line input from a pipe or file: LF ends a line, a CR before it is dropped,
// a line is cut to 254 characters, and bytes the line editor would never
// accept (controls other than tab, bytes above 0x7E) are dropped, so a piped
// line behaves as the same keys typed at the terminal.
#pragma once

// Reads one line from descriptor fd into line (at most size - 1 characters).
// Returns 1 with a line, 0 at the end of input (a last line without LF still counts).
[[nodiscard]] int read_piped_line(int fd, char *line, int size);

// Forgets what was read ahead, before lines are read from another input.
void piped_input_reset();
