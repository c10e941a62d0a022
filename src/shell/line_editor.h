// Reading input lines. At a terminal the line editor reads keys one at a
// time; from a pipe or file, lines are read as they come and echoed after the
// prompt so that the output is the same transcript a terminal shows.
#pragma once

// Reads one line into line (at most size - 1 characters, NUL-terminated).
// Returns 1 with a line, 0 at the end of input.
[[nodiscard]] int edit_line(char *line, int size);

// CLS: clears the screen and puts the cursor at the top left.
void clear_screen();
