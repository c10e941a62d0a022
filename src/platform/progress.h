// Progress of a long command at the terminal: once a command has run for
// about a second, one line on the terminal names it and tells how far it has
// got; the line is erased before the command prints anything and when it
// ends, so that only the command's own output stays on the screen. Nothing of
// it appears unless standard input and standard output are both a terminal.
#pragma once
#include <cstddef>
#include <cstdint>

// Called by the command loop around every command.
void progress_start(const char *command);
void progress_end();

// Counts one unit of work (a multiplication, a division, a loop pass). Only
// every few hundred counts is the clock read, so a tick costs a decrement.
extern int32_t progress_countdown;
void progress_poll();
inline void progress_tick() {
    if (--progress_countdown <= 0) progress_poll();
}

// How far a counting loop has got, shown as "done of total what" (for
// example 1234 of 999999 factors); counts as a tick.
void progress_count(const char *what, int64_t done, int64_t total);

// The console calls this before it writes bytes: a shown line is erased
// first, and the bytes tell whether the cursor is left at the start of a
// line, the only place where the line may be drawn.
void progress_before_output(const char *bytes, size_t length);
