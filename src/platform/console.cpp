/*
 * Routes text to one of three places: an open message bound for standard error, the capture
 * string, or standard output. out_char and out_text try them in that order, so such a message
 * never lands in the capture string. Failed writes to standard output are noted by out_flush and
 * out_write_now and stay noted; console_check_output only reads that note, so buffered text must
 * be flushed before its answer covers it.
 */
#include "platform/console.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "platform/progress.h"
#include "platform/tty.h"

static std::string *capture_sink = nullptr;
static int output_error = 0;  // errno of the first write to standard output that failed
static bool output_reported = false;

static void note_output_error() {
    // errno may be 0 here; EIO then keeps output_error nonzero, which is what marks a failure.
    if (!output_error) output_error = errno ? errno : EIO;
}

// Where messages go; the message being written when it goes to stderr.
struct MessageChannel {
    bool to_stderr = false;
    bool open = false;
    std::string prefix;
    std::string text;
};
static MessageChannel message_channel;
int messages_printed = 0;

void messages_to_stderr(bool on) { message_channel.to_stderr = on; }
void set_message_prefix(const char *prefix) { message_channel.prefix = prefix; }

void message_begin() {
    // The destination is fixed here for the whole message; a messages_to_stderr call in between
    // counts from the next one.
    message_channel.open = message_channel.to_stderr;
    message_channel.text.clear();
}

void message_end() {
    messages_printed++;
    if (!message_channel.open) return;
    message_channel.open = false;
    std::string line = message_channel.prefix + message_channel.text;
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

// True when the text goes to the message on its way to standard error.
static bool into_message(const char *bytes, size_t length) {
    if (!message_channel.open) return false;
    message_channel.text.append(bytes, length);
    return true;
}

void console_capture(std::string *sink) { capture_sink = sink; }

void out_char(char c) {
    if (into_message(&c, 1)) return;
    progress_before_output(&c, 1);
    if (capture_sink)
        capture_sink->push_back(c);
    else
        std::fputc(c, stdout);
}

void out_text(const char *text) {
    if (into_message(text, std::strlen(text))) return;
    progress_before_output(text, std::strlen(text));
    if (capture_sink)
        capture_sink->append(text);
    else
        std::fputs(text, stdout);
}

void out_format(const char *format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // n is the untruncated length, so text over 511 characters is still printed, cut to fit the
    // buffer.
    if (n > 0) out_text(buffer);
}

void out_flush() {
    if (capture_sink) return;
    // ferror also catches a write that failed earlier, when the buffer filled before this flush.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) note_output_error();
}

int console_check_output() {
    if (!output_error) return 1;
    if (!output_reported) {
        output_reported = true;
        std::fprintf(stderr, "numbra: write error on standard output: %s\n", std::strerror(output_error));
    }
    return 0;
}

void out_marker() {
    if (message_channel.open ? isatty(STDERR_FILENO) : stdout_is_terminal && !capture_sink)
        out_text("\xe2\x97\x84");  // U+25C4
    else
        out_char(0x11);
}

void out_write_now(const char *bytes, size_t length) {
    progress_before_output(bytes, length);
    if (capture_sink) {
        capture_sink->append(bytes, length);
        return;
    }
    // Flushing first keeps earlier buffered text ahead of these bytes.
    out_flush();
    if (!terminal_write(bytes, length)) note_output_error();
}
