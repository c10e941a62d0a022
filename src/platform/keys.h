// Key codes of the line editor and the decoder that turns the bytes an
// xterm-like terminal sends into them: a character key gives its character
// code, a key without one gives its PC scan code times 256.
#pragma once
#include <cstdint>

enum KeyCode : uint16_t {
    key_ctrl_a = 0x01,
    key_ctrl_b = 0x02,
    key_ctrl_e = 0x05,
    key_backspace = 0x08,
    key_tab = 0x09,
    key_line_feed = 0x0A,
    key_enter = 0x0D,
    key_ctrl_r = 0x12,
    key_ctrl_x = 0x18,
    key_escape = 0x1B,
    key_rubout = 0x7F,  // what most terminals send for Backspace
    key_f1 = 0x3B00,
    key_home = 0x4700,
    key_up = 0x4800,
    key_left = 0x4B00,
    key_right = 0x4D00,
    key_end = 0x4F00,
    key_down = 0x5000,
    key_insert = 0x5200,
    key_delete = 0x5300,
    key_redraw = 0xFE00,          // no key: the screen was someone else's, draw the line again
    key_window_resized = 0xFD00,  // no key: the terminal window changed its size
};

// Results of ByteSource::next other than a byte.
// byte_redraw: the wait for a key was cut short by a return from a stop.
// byte_resized: the window changed its size while a key was awaited (only
// while waiting for the first byte of a key, a negative timeout).
enum { byte_timeout = -1, byte_end = -2, byte_redraw = -3, byte_resized = -4 };

// Where the decoder takes its bytes: next(context, timeout_ms) gives the next
// byte (0 ... 255), byte_timeout when none came within timeout_ms (a negative
// timeout waits as long as it takes), or byte_end at the end of input.
struct ByteSource {
    int (*next)(void *context, int timeout_ms);
    void *context;
    int pushed_back;  // a byte read too far and not yet decoded, or -1
};

// Time the decoder waits after a lone ESC before taking it as the Esc key,
// and for the next byte of a sequence already begun.
constexpr int escape_wait_ms = 50;
constexpr int sequence_wait_ms = 100;

// Reads one key. Escape sequences in the table of keys.cpp give their key
// code; any other sequence is read to its end and skipped as a whole; an ESC
// with nothing after it in escape_wait_ms is the Esc key (0x1B). A byte that
// is no sequence is returned as it is. Returns -1 at the end of input and
// key_window_resized when the source reports a resize between keys.
int decode_key(ByteSource *source);
