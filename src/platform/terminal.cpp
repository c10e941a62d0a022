#include "platform/terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/tty.h"

// DECSCUSR: 1 blinking block, 3 blinking underline, 0 the terminal's default.
static const char shape_block[] = "\x1b[1 q";
static const char shape_underline[] = "\x1b[3 q";
static const char shape_default[] = "\x1b[0 q";

static struct termios user_settings;
static struct termios raw_settings;
static int usable = -1;  // -1 not yet decided, 0 plain line input, 1 raw keys
static volatile sig_atomic_t keys_active = 0;
static volatile sig_atomic_t keys_suspended = 0;  // raw mode left for a stop, wanted again
static volatile sig_atomic_t terminal_lent = 0;   // another program may have changed the settings
static volatile sig_atomic_t redraw_requested = 0;
static volatile sig_atomic_t shape_changed = 0;  // a shape of ours is showing
static const char *our_shape = nullptr;

static void write_text(const char *text) { terminal_write(text, std::strlen(text)); }

static void restore_at_exit() { terminal_restore_now(); }

// A change of the window's size while the editor waits: the SIGWINCH handler
// writes a byte into this pipe, which the key reader polls beside the
// terminal, so a signal between two polls is never missed.
static int resize_pipe[2] = {-1, -1};

static void note_resize(int) {
    int saved = errno;
    if (resize_pipe[1] >= 0) {
        ssize_t ignored = write(resize_pipe[1], "w", 1);
        (void)ignored;
    }
    errno = saved;
}

static void watch_resizes() {
    if (pipe2(resize_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        resize_pipe[0] = resize_pipe[1] = -1;
        return;
    }
    struct sigaction action = {};
    action.sa_handler = note_resize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, nullptr);
}

// Empties the pipe; 1 when a resize had been noted.
static int take_resize_notes() {
    if (resize_pipe[0] < 0) return 0;
    char buf[64];
    int noted = 0;
    while (read(resize_pipe[0], buf, sizeof buf) > 0) noted = 1;
    return noted;
}

int terminal_width() {
    struct winsize size = {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

namespace {
// How a terminal announces itself: a variable it sets, or a TERM prefix.
struct RewrappingTerminal {
    const char *variable;  // set in the environment of the programs it runs
    const char *term_prefix;
};
}  // namespace

static const RewrappingTerminal rewrapping_terminals[] = {
    {"TMUX", nullptr},
    {nullptr, "tmux"},
    {"STY", nullptr},  // GNU screen
    {nullptr, "screen"},
    {"VTE_VERSION", nullptr},
    {"KITTY_WINDOW_ID", nullptr},
    {"KONSOLE_VERSION", nullptr},
    {"WT_SESSION", nullptr},
    {nullptr, "xterm-kitty"},
    {nullptr, "alacritty"},
    {nullptr, "foot"},
};

int terminal_rewraps_on_resize() {
    const char *term = std::getenv("TERM");
    for (const RewrappingTerminal &t : rewrapping_terminals) {
        if (t.variable && std::getenv(t.variable)) return 1;
        if (t.term_prefix && term && std::strncmp(term, t.term_prefix, std::strlen(t.term_prefix)) == 0) return 1;
    }
    return 0;
}

static int terminal_can_edit() {
    if (!stdin_is_terminal || !stdout_is_terminal) return 0;
    const char *term = std::getenv("TERM");
    if (!term || !*term || std::strcmp(term, "dumb") == 0) return 0;
    if (tcgetattr(STDIN_FILENO, &user_settings) != 0) return 0;
    std::atexit(restore_at_exit);
    watch_resizes();
    return 1;
}

int terminal_begin_keys() {
    if (usable < 0) usable = terminal_can_edit();
    if (!usable) return 0;
    if (keys_active) return 1;
    struct termios raw = user_settings;
    raw.c_iflag &= ~(tcflag_t)(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~(tcflag_t)(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw_settings = raw;
    // Set keys_active first: a signal arriving in between then restores anyway.
    keys_active = 1;
    if (tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) != 0) {
        keys_active = 0;
        return 0;
    }
    return 1;
}

void terminal_end_keys() {
    keys_suspended = 0;
    if (!keys_active) return;
    while (tcsetattr(STDIN_FILENO, TCSADRAIN, &user_settings) != 0 && errno == EINTR) {
    }
    keys_active = 0;
}

int terminal_keys_active() { return keys_active; }

// Terminal bytes, read in blocks; poll gives the wait for the rest of a sequence.
namespace {
struct KeyInput {
    unsigned char data[256];
    int length = 0;
    int next = 0;
};
}  // namespace

static KeyInput key_input;

static int resize_seen = 0;  // noted while a sequence was being read

// Not the terminal's foreground group, with SIGTTIN able to stop us (an
// orphaned group is not stopped by it; its reads fail instead).
static bool in_background_and_may_stop() {
    if (tcgetpgrp(STDIN_FILENO) == getpgrp()) return false;
    struct sigaction ttin;
    return sigaction(SIGTTIN, nullptr, &ttin) == 0 && ttin.sa_handler == SIG_DFL;
}

static int next_terminal_byte(void *, int timeout_ms) {
    KeyInput &in = key_input;
    if (in.next < in.length) return in.data[in.next++];
    for (;;) {
        if (timeout_ms < 0 && resize_seen) {
            resize_seen = 0;
            return byte_resized;
        }
        struct pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {resize_pipe[0], POLLIN, 0}};
        int ready = poll(p, resize_pipe[0] >= 0 ? 2 : 1, timeout_ms);
        if (ready < 0 && errno == EINTR) {
            // Back from a stop: the line is to be drawn again before the next key.
            if (redraw_requested && timeout_ms < 0) return byte_redraw;
            continue;
        }
        if (ready < 0) return byte_end;
        if (ready == 0) return byte_timeout;
        if (resize_pipe[0] >= 0 && (p[1].revents & POLLIN)) {
            if (take_resize_notes()) resize_seen = 1;
            continue;
        }
        if (keys_suspended && in_background_and_may_stop()) {
            // Sent to the background (bg after a stop), a key typed at the
            // shell woke us. A read would stop for SIGTTIN and, continued
            // by fg, wait on for the next key before the line is drawn
            // again: stop here instead, as the read would, and draw it first.
            kill(0, SIGTTIN);
            if (redraw_requested && timeout_ms < 0) return byte_redraw;
            if (tcgetpgrp(STDIN_FILENO) == getpgrp()) continue;
        }
        ssize_t n = read(STDIN_FILENO, in.data, sizeof in.data);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return byte_end;
        in.length = (int)n;
        in.next = 1;
        return in.data[0];
    }
}

static ByteSource terminal_bytes = {next_terminal_byte, nullptr, -1};

int read_key() {
    if (redraw_requested) {
        redraw_requested = 0;
        return key_redraw;
    }
    int key = decode_key(&terminal_bytes);
    if (key == key_redraw) redraw_requested = 0;
    return key;
}

int terminal_suspend_key() {
    if (usable != 1 || !(user_settings.c_lflag & ISIG)) return -1;
    cc_t key = user_settings.c_cc[VSUSP];
    return key == _POSIX_VDISABLE ? -1 : key;
}

void terminal_lend(int lent) { terminal_lent = lent; }

void terminal_suspend_now() {
    if (!keys_active) return;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &user_settings);
    keys_active = 0;
    keys_suspended = 1;
    if (shape_changed) {
        terminal_write(shape_default, sizeof shape_default - 1);
        shape_changed = 0;
    }
}

void terminal_resume_now() {
    // Raw mode is wanted again after a stop through SIGTSTP, and also after
    // one that left it on (SIGSTOP, or SIGTTOU while it was being set from
    // the background): the shell has had the terminal meanwhile, set its own
    // modes and written over the line.
    if (!keys_suspended && !keys_active) return;
    // Continued in the background (bg): the terminal is the shell's until fg.
    if (tcgetpgrp(STDIN_FILENO) != getpgrp()) return;
    keys_active = 1;
    if (tcsetattr(STDIN_FILENO, TCSADRAIN, &raw_settings) != 0) {
        keys_active = keys_suspended ? 0 : 1;
        return;
    }
    keys_suspended = 0;
    if (our_shape) {
        shape_changed = 1;
        terminal_write(our_shape, std::strlen(our_shape));
    }
    redraw_requested = 1;
}

void set_cursor_shape(int start_line, int end_line) {
    our_shape = end_line - start_line >= 2 ? shape_block : shape_underline;
    cursor_shape_to_ours();
}

void cursor_shape_to_ours() {
    if (!our_shape || !keys_active) return;
    shape_changed = 1;
    write_text(our_shape);
}

void cursor_shape_to_default() {
    if (!shape_changed) return;
    write_text(shape_default);
    shape_changed = 0;
}

void terminal_restore_now() {
    if (keys_active || terminal_lent) {
        tcsetattr(STDIN_FILENO, TCSADRAIN, &user_settings);
        keys_active = 0;
        terminal_lent = 0;
    }
    keys_suspended = 0;
    screen_restore_now();
    if (shape_changed) {
        terminal_write(shape_default, sizeof shape_default - 1);
        shape_changed = 0;
    }
}
