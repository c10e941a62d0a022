// The terminal the calculator runs on: raw key input for the line editor,
// the window's width and its changes, the cursor shape, and restoring the
// user's settings on every way out of the program. Raw mode is on only while
// the line editor waits for keys.
#pragma once

// Puts the terminal into raw mode (no canonical input, no echo, no signal
// keys, no flow control). Returns 0, changing nothing, when standard input
// and output are not both a terminal, TERM is unset or "dumb", or the
// settings cannot be read or set; the decision of the first call stands.
[[nodiscard]] int terminal_begin_keys();

// Puts the user's settings back (the cursor shape stays until the end).
void terminal_end_keys();

// 1 while raw mode is on.
int terminal_keys_active();

// Waits for a key and gives its code (keys.h), -1 at the end of input or when
// the terminal cannot be read, key_redraw after a stop and continue, and
// key_window_resized when the window changed its size (SIGWINCH) since the
// last key.
int read_key();

// The columns of the terminal on standard output (TIOCGWINSZ), 0 when they
// cannot be read.
int terminal_width();

// 1 when the terminal is known to rewrap the rows already on its screen to
// a new width (tmux, GNU screen, VTE, kitty and others do; xterm and the Linux console
// keep each row as it was drawn and cut it).
int terminal_rewraps_on_resize();

// Sets the text cursor to the scan lines start ... end of an 8-line cell:
// three lines or more give a block, fewer an underline.
void set_cursor_shape(int start_line, int end_line);

// While an external program has the terminal: its own cursor shape, then ours again.
void cursor_shape_to_default();
void cursor_shape_to_ours();

// Puts the user's terminal settings, screen and cursor shape back;
// async-signal-safe, and harmless when nothing was changed.
void terminal_restore_now();

// While another program has the terminal (the help viewer) its settings are
// not ours: terminal_restore_now then puts the user's settings back too.
void terminal_lend(int lent);

// Job control, async-signal-safe. Before a stop: the user's settings back
// when raw mode is on. After it (SIGCONT): raw mode again when the stop
// interrupted it or found it on (SIGSTOP) and the process is in the
// foreground, and read_key then
// gives key_redraw once, so the editor draws its line again.
void terminal_suspend_now();
void terminal_resume_now();

// The key that suspends a job at this terminal (Ctrl-Z, the user's VSUSP
// character), or -1 when the terminal has none or raw keys are not in use.
int terminal_suspend_key();
