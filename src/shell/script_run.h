// Running numbra for a program: the lines of -e, of files and of standard
// input, in order, with no banner, echo, prompt or intermediate result; at
// the end the top of the stack in plain form on standard output. Messages go
// to standard error, after "FILE:LINE: " for lines of a file.
#pragma once
#include "shell/command_line.h"

// Runs the sources of the command line (standard input when there are none)
// and returns the exit status: 0 when every line ran cleanly, 1 when a
// message was printed (or the record files failed), 2 when a file cannot be
// read.
int run_script(const CommandLine &command_line);
