// The calculator's entry point and prompt loop: start-up (precision, record
// files, banner), then show the top of the stack, prompt with the depth, read
// a line and run each of its words as a command or a number; QUIT, EXIT or
// the end of input shut down and delete the record files, and so does output
// that cannot be written. A command that met a damaged record stores nothing
// and its settings (the stack depth among them) are put back.
#pragma once
#include <cstdint>

// Creates and opens STACK.VAR and REG.VAR in directory (nullptr: the current
// one). On failure prints a line on standard error, removes what it created
// and returns 0.
[[nodiscard]] int calculator_startup(const char *directory = nullptr);

// Where a run keeps its record files.
struct RecordPlace {
    const char *session = nullptr;   // a named session, kept after the run
    bool private_directory = false;  // else a new folder of its own in $TMPDIR or /tmp
                                     // (removed at the end and on a signal), else the current one
};

// Start-up and shut-down of a run at its place; calculator_close returns the
// exit status of the shut-down (0 when all went well).
[[nodiscard]] int calculator_open(const RecordPlace &place);
int calculator_close();

// Around each input line: a saved session keeps the line's result or, after
// a disk error, goes back to the state before it. line_end returns 0 when
// the run must end (the session could not be kept in a known state).
void line_begin();
[[nodiscard]] int line_end();

// Runs every word of one input line; 0 when the line asked to quit.
[[nodiscard]] int run_line(const char *line);

// Closes and deletes both record files (a deletion that fails is reported on
// standard error); returns the exit status, 0 when REG.VAR was deleted and
// all output was written.
int calculator_shutdown();

// Start-up, the prompt loop and shut-down; returns the exit status.
int run_calculator(const RecordPlace &place = {});
