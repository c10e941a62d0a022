// The text screen while another program borrows it: the calculator's screen
// and cursor position are kept by the terminal (the xterm alternate screen
// and the saved cursor) and given back exactly when the program ends.
#pragma once

// Keeps the cursor position, then gives the program a clear screen of its own.
void save_cursor_position();
void screen_save();

// Gives the calculator's screen back, then the cursor position.
void screen_restore();
void restore_cursor_position();

// Gives the screen back if it is still borrowed; async-signal-safe.
void screen_restore_now();
