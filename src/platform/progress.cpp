#include "platform/progress.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include "platform/tty.h"

// Terminal sequences used: CR back to column 0, ESC [ K erase to the end of
// the line. A draw is CR, the text, ESC [ K (one write, so it replaces the
// previous draw in place); the erase is CR, ESC [ K.
static const char erase_sequence[] = "\r\x1b[K";

static const int ticks_per_clock_read = 256;
static const int64_t first_draw_ns = 1000000000;  // a command shorter than this shows nothing
static const int64_t redraw_ns = 250000000;

int32_t progress_countdown = ticks_per_clock_read;

namespace {
struct Progress {
    bool active = false;        // a command runs and the terminal may show its line
    bool shown = false;         // the line is on the screen now
    bool at_line_start = true;  // the cursor is in column 0
    char command[16] = "";
    int64_t started_ns = 0;
    int64_t drawn_ns = 0;
    int64_t ticks = 0;           // units of work since the start
    const char *what = nullptr;  // the counting loop's unit, or none
    int64_t done = 0, total = 0;
};
}  // namespace

static Progress progress;

static int64_t now_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

static bool terminal_can_show() {
    if (!stdin_is_terminal || !stdout_is_terminal) return false;
    const char *term = std::getenv("TERM");
    return term && *term && std::strcmp(term, "dumb") != 0;
}

static int terminal_columns() {
    struct winsize size = {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

static void draw(int64_t now) {
    char text[160];
    long seconds = (long)((now - progress.started_ns) / 1000000000);
    int n;
    if (progress.what)
        n = std::snprintf(text, sizeof text, "\r  %s: %lld of %lld %s, %ld s  (Ctrl-C stops)", progress.command,
                          (long long)progress.done, (long long)progress.total, progress.what, seconds);
    else
        n = std::snprintf(text, sizeof text, "\r  %s: %ld s, %lld steps  (Ctrl-C stops)", progress.command, seconds,
                          (long long)progress.ticks);
    if (n < 0) return;
    // The line must never wrap, or the erase would leave its first row behind.
    size_t length = (size_t)n < sizeof text ? (size_t)n : sizeof text - 1;
    size_t fits = (size_t)terminal_columns();  // one column more for the CR
    if (length > fits) length = fits;
    std::memcpy(text + length, "\x1b[K", 3);
    std::fflush(stdout);  // what is buffered comes first
    terminal_write(text, length + 3);
    progress.shown = true;
    progress.drawn_ns = now;
}

static void erase() {
    if (!progress.shown) return;
    terminal_write(erase_sequence, sizeof erase_sequence - 1);
    progress.shown = false;
}

void progress_start(const char *command) {
    progress.active = terminal_can_show();
    if (!progress.active) return;
    std::snprintf(progress.command, sizeof progress.command, "%s", command);
    progress.started_ns = now_ns();
    progress.drawn_ns = 0;
    progress.ticks = 0;
    progress.what = nullptr;
    progress_countdown = ticks_per_clock_read;
}

void progress_end() {
    erase();
    progress.active = false;
}

void progress_poll() {
    progress.ticks += ticks_per_clock_read - progress_countdown;
    progress_countdown = ticks_per_clock_read;
    if (!progress.active || !progress.at_line_start) return;
    int64_t now = now_ns();
    if (now - progress.started_ns < first_draw_ns) return;
    if (progress.shown && now - progress.drawn_ns < redraw_ns) return;
    draw(now);
}

void progress_count(const char *what, int64_t done, int64_t total) {
    progress.what = what;
    progress.done = done;
    progress.total = total;
    progress_tick();
}

void progress_before_output(const char *bytes, size_t length) {
    erase();
    if (length > 0) progress.at_line_start = bytes[length - 1] == '\n' || bytes[length - 1] == '\r';
}
