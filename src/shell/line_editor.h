// Reading input lines. At a terminal the line editor reads keys one at a
// time and echoes what it does: cursor movement, insert and overwrite mode,
// deletion, a history of the last ten lines, Ctrl-R to repeat the last line,
// Tab to complete a command name and F1 for the help screen (at the entry of
// the command under the cursor). A line that fits in its screen row is
// echoed with characters and backspaces; one that spans rows is drawn by row
// and column from the terminal's width. From a pipe or file, lines are read
// as they come and echoed after the prompt, so the output is the transcript
// a terminal shows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int history_slots = 12;

// Everything the editor keeps between lines and keys, in one place.
struct EditorState {
    int16_t insert_mode = 0;                 // 1 insert, 0 overwrite; kept between lines
    char history[history_slots][256] = {};   // NUL-terminated lines, a ring
    uint16_t history_index = 0;              // the slot of the most recent line
    std::string prompt;                      // shown before the line, from the left edge
    int width = 0;                           // terminal columns; 0 when unknown
    std::vector<std::string> command_names;  // what Tab completes and F1 looks up
    std::string pending_echo;                // the echo of the key in hand, written at once
    bool key_drew_all = false;               // the key drew the prompt and the line afresh
    bool key_rang = false;                   // the key rang the bell
};

extern EditorState editor;

// Puts a line into the history as Enter does: a new newest line unless it
// is empty or the newest already.
void history_remember(const char *line);

// One call of the editor: the caller's buffer and where editing stands.
struct LineEdit {
    char *line;
    uint16_t size;  // at most 255; the line holds size - 1 characters
    uint16_t line_length;
    uint16_t cursor_pos;    // 0 ... line_length, the character under the cursor
    uint16_t browse_index;  // the history slot last shown by Up or Down
    bool tab_pending;       // the last key was a Tab that left several names
};

// The prompt the command loop has just printed at the left edge of its row:
// the line is drawn after it, and drawn again with it when needed.
void edit_set_prompt(const char *prompt);

// The names Tab completes and F1 finds in the help file (the command table's).
void edit_set_command_names(std::vector<std::string> names);

// Starts editing an empty line, emptying the two history slots after the
// newest line (they stop browsing at both ends).
void edit_start(LineEdit *edit, char *line, int size);

// Draws the prompt and the line again from the left edge of the cursor's
// row, clearing what was left after them, with the cursor back on its
// character: after a stop and continue (the terminal was the shell's
// meanwhile), a listing under the line, a resize. Part of the key's echo.
void redraw_line(LineEdit *edit);

// Acts on one key (keys.h codes, after read_edit_key) and writes its echo at
// once, in one write. Returns 1 when the line was submitted (Enter, or
// Ctrl-R with a history line): it is then NUL-terminated in the buffer.
int edit_key(LineEdit *edit, int key);

// The terminal now has new_width columns (0 when unreadable: nothing
// changes). The prompt and the line are drawn again from the prompt's row;
// rewrapped says whether the terminal has rewrapped the rows already on the
// screen to the new width, which decides where that row now is. Written at
// once.
void edit_resized(LineEdit *edit, int new_width, int rewrapped);

// The command name the cursor is on or just after, or after the blank that
// follows it, in the spelling of the names given; empty when there is none.
std::string edit_command_at_cursor(const LineEdit *edit);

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
