// The line editor's history across runs: at a terminal the history starts
// with the last ten lines of earlier runs, and each line typed is appended
// to the file, which is kept to its last history_file_cap lines. The file is
// $NUMBRA_HISTORY when that is set (the empty string turns the file off),
// else $XDG_STATE_HOME/numbra/history (default ~/.local/state/numbra/history),
// created mode 0600. A file that cannot be read or written is passed over
// in silence: the calculator works as without it.
#pragma once
#include <string>

constexpr int history_file_cap = 2000;
constexpr int history_file_loaded = 10;

// The history file's path, "" when it is turned off or there is no home.
std::string history_file_path();

// Fills the editor's history with the file's last lines, and cuts the file
// back to its last history_file_cap lines when it has grown past them.
void history_file_load();

// Appends a submitted line (nothing for a line of blanks).
void history_file_append(const char *line);
