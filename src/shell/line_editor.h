// Reading input lines. At a terminal the line editor reads keys one at a
// time and echoes what it does: cursor movement, insert and overwrite mode,
// deletion, a history of the last ten lines, Ctrl-R to repeat the last line
// and F1 for the help screen. From a pipe or file, lines are read as they
// come and echoed after the prompt, so the output is the transcript a
// terminal shows.
#pragma once
#include <cstdint>

constexpr int history_slots = 12;

extern int16_t insert_mode;                   // 1 insert, 0 overwrite; kept between lines
extern char history[history_slots][256];      // NUL-terminated lines, a ring
extern uint16_t history_index;                // the slot of the most recent line

// One call of the editor: the caller's buffer and where editing stands.
struct LineEdit {
    char *line;
    uint16_t size;          // at most 255; the line holds size - 1 characters
    uint16_t line_length;
    uint16_t cursor_pos;    // 0 ... line_length, the character under the cursor
    uint16_t browse_index;  // the history slot last shown by Up or Down
};

// Starts editing an empty line, emptying the two history slots after the
// newest line (they stop browsing at both ends).
void edit_start(LineEdit *edit, char *line, int size);

// The prompt printed before the line (the editor prints none itself); kept
// for drawing the line again.
void edit_set_prompt(const char *prompt);

// Draws the prompt and the line again on the cursor's row, the cursor where
// it was in the line (after a stop and continue, when the terminal was the
// shell's meanwhile).
void redraw_line(LineEdit *edit);

// Acts on one key (keys.h codes, after read_edit_key) and writes its echo at
// once. Returns 1 when the line was submitted (Enter, or Ctrl-R with a
// history line): it is then NUL-terminated in the buffer.
int edit_key(LineEdit *edit, int key);

// Edits one line with keys from next_key (-1 at the end of input).
// Returns 1 with the line, 0 at the end of input.
[[nodiscard]] int edit_line_with(char *line, int size, int (*next_key)());

// Waits for a key: read_key with Ctrl-Backspace (0x7F) as Backspace, Esc as
// Ctrl-X and a line feed as Enter.
int read_edit_key();

// Reads one line into line (at most size - 1 characters, NUL-terminated):
// the editor at a terminal, plain lines from a pipe or file or a terminal
// that cannot do raw input. Returns 1 with a line, 0 at the end of input.
[[nodiscard]] int edit_line(char *line, int size);

// Echo of the editor: the character (a line feed followed by a carriage
// return), kept until the key's echo is written in one piece.
void echo_char(char c);
void echo_string(const char *text);

