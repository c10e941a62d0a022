#include "platform/screen.h"

#include <csignal>

#include "platform/tty.h"

// DECSC / DECRC save and restore the cursor; mode 1049 switches to the
// alternate screen (saving the cursor as well) and back.
static const char cursor_save[] =
    "\x1b"
    "7";
static const char cursor_restore[] =
    "\x1b"
    "8";
static const char alternate_on[] = "\x1b[?1049h\x1b[H";
static const char alternate_off[] = "\x1b[?1049l";

static volatile sig_atomic_t screen_borrowed = 0;

template <size_t N>
static void write_sequence(const char (&sequence)[N]) {
    terminal_write(sequence, N - 1);
}

void save_cursor_position() { write_sequence(cursor_save); }

void screen_save() {
    screen_borrowed = 1;
    write_sequence(alternate_on);
}

void screen_restore() {
    write_sequence(alternate_off);
    screen_borrowed = 0;
}

void restore_cursor_position() { write_sequence(cursor_restore); }

void screen_restore_now() {
    if (!screen_borrowed) return;
    write_sequence(alternate_off);
    write_sequence(cursor_restore);
    screen_borrowed = 0;
}
