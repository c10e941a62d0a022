// The two facts about standard input and output that the rest of the
// platform layer builds on: whether each is a terminal, and an unbuffered,
// async-signal-safe write to standard output.
#pragma once
#include <cstddef>

// Set once at start-up from isatty(); decide escape sequences and echo.
extern bool stdin_is_terminal;
extern bool stdout_is_terminal;

// Writes the bytes to standard output at once, unbuffered; async-signal-safe.
// 0 (errno set) when standard output refused them.
int terminal_write(const char *bytes, size_t length);
