// Running an external program on the calculator's terminal: finding it
// along PATH, starting it with fork and exec (no
// shell, so no file name or variable can become a command) and waiting for it.
#pragma once
#include <string>
#include <vector>

// The path of an executable file: a name with a slash is taken as it is,
// otherwise each directory of PATH is tried (an empty entry is the current
// directory). Empty when there is none.
std::string find_program(const char *name);

// Every program that could show the help file, best first: "list" along
// PATH (the current directory only where PATH names it), then the words of
// PAGER, then less, then more. Each entry is a whole argument list ending in
// help_path. With a topic (a command name), less and more are told to start
// at its entry (+/pattern); other viewers have no such option and start at
// the top.
std::vector<std::vector<std::string>> help_viewers(const std::string &help_path, const std::string &topic = "");

// The search pattern that finds a command's entry in the help file: the
// name two blanks in at the start of a line, followed by two blanks. Written so
// that basic, extended and Perl regular expressions all read it literally.
std::string help_entry_pattern(const std::string &name);

// The help file: numbra.hlp in the current directory, else beside the
// program (a build puts a copy next to the binary it makes), else where the
// program is installed; empty when it is nowhere.
std::string find_help_file();

// Shows text on a line of its own just above the line being edited, which
// moves down one row and keeps its cursor: F1's word when there is no help
// file. The terminal is in raw mode; the text is written at once.
void show_note_above_line(const char *text);

// Runs the first of the argument lists whose program can be started, with
// the calculator's environment, in a process group of its own that has the
// terminal meanwhile, and waits for it to end. The keyboard interrupt and
// quit signals are ignored meanwhile (they are the program's). When the
// program is stopped (Ctrl-Z) the calculator stops too, and both go on
// together. Returns 1 when a program ran, 0 when none could be started.
int run_and_wait(const std::vector<std::vector<std::string>> &programs);

// 1 when the program of the last run_and_wait was stopped on the way: the
// shell has written on the calculator's screen meanwhile.
int last_run_was_stopped();

// Ends a program still running for us: SIGTERM to its whole process group,
// SIGKILL after two seconds, waits until the group is gone and takes the
// terminal back; async-signal-safe.
void launcher_stop_now();
