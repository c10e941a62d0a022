// The terminal the calculator runs on: raw key input for the line editor and
// restoring the user's settings on every way out of the program.
#pragma once

// Puts the user's terminal settings and cursor shape back; async-signal-safe,
// and harmless when nothing was changed.
void terminal_restore_now();
