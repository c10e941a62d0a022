// UNDO and REDO, line by line. The undo journal watches the two record files
// and keeps, for each line that changes something, the settings as they were
// at the start of the line, the record counts of both files, and the old
// bytes of every record the line changed, copied the first time the line
// fetched it for change. Undoing a line swaps those bytes, counts and
// settings with the present ones, so the same step, holding what the line
// had made, re-applies it for REDO. A line that changes nothing visible (or
// only the entry flag) is no step. All steps together hold at most
// undo_memory_bound bytes; a line whose own changes exceed it cannot be
// undone, drops every older step and says so once at its end.
#pragma once
#include <cstddef>

constexpr size_t undo_memory_bound = (size_t)64 << 20;

// Watches the record files from now on with an empty history (start-up),
// and stops watching them, freeing the history (shut-down).
void undo_start();
void undo_stop();

// Line observers of the command loop: a line begins, a line has ended.
void undo_line_begin();
void undo_line_end();

// UNDO: takes back what the current line has done so far, or else the
// latest line that changed something. REDO: re-applies what the latest
// UNDO took back, until a line changes something again.
void command_undo();
void command_redo();

// Test probes: bytes held by the history and the current line, and the
// number of lines that UNDO and REDO can still take back or re-apply.
size_t undo_memory_in_use();
size_t undo_memory_high_water();  // the most undo_memory_in_use since undo_start
int undo_step_count();
int redo_step_count();
