// Console output: every character the calculator shows goes through here.
// Output is buffered and flushed before the program waits for input, so a
// program driving numbra through a pipe always sees the prompt; tests can
// capture it into a string instead of standard output.
//
// Messages (the error lines of commands and of number entry) are written
// between message_begin and message_end. They go to standard output with
// everything else, or, for a script run, to standard error after a prefix
// that names the input line (`calc.nb:3: `), and are counted either way.
#pragma once
#include <string>

#include "platform/tty.h"

void out_char(char c);
void out_text(const char *text);
void out_format(const char *format, ...) __attribute__((format(printf, 1, 2)));
void out_flush();

// 1 while every write to standard output has succeeded; otherwise prints
// "numbra: write error on standard output: REASON" on standard error (once)
// and returns 0. The command loop then ends the run as at the end of input.
[[nodiscard]] int console_check_output();

// Writes the marker that follows the offending character of a bad number:
// the byte 0x11 on a pipe or file, a visible left-pointing triangle on a
// terminal (the raw control byte would show nothing there).
void out_marker();

// Redirects all console output into *sink (nullptr restores standard output).
void console_capture(std::string *sink);

// Writes the bytes at once, after whatever is buffered (or into the capture
// string): the line editor echoes each key with one write.
void out_write_now(const char *bytes, size_t length);

void message_begin();
void message_end();

// Sends the messages to standard error (true) or with the rest (false).
void messages_to_stderr(bool on);
// Text written before each message on standard error; "" for none.
void set_message_prefix(const char *prefix);
// Messages printed since start-up.
extern int messages_printed;
