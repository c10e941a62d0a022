#include "platform/keys.h"

#include <cstring>

// The sequences understood, as xterm, VT220 and their followers send them:
//   ESC [ A/B/C/D, ESC O A/B/C/D   Up, Down, Right, Left
//   ESC [ H, ESC [ 1 ~, ESC [ 7 ~, ESC O H   Home
//   ESC [ F, ESC [ 4 ~, ESC [ 8 ~, ESC O F   End
//   ESC [ 2 ~   Insert        ESC [ 3 ~   Delete
//   ESC O P, ESC [ 1 1 ~, ESC [ [ A   F1
// A control sequence is ESC [, parameter bytes 0x30-0x3F, intermediate bytes
// 0x20-0x2F and one final byte 0x40-0x7E; ESC O takes parameters and one
// final byte the same way; the Linux console's function keys are ESC [ [ and
// one letter. ESC and a printable byte is an Alt-modified key.
namespace {
struct SequenceKey {
    char introducer;  // '[' or 'O'
    const char *parameters;
    char final_byte;
    uint16_t key;
};
}  // namespace

static const SequenceKey sequence_keys[] = {
    {'[', "", 'A', key_up},      {'[', "", 'B', key_down},    {'[', "", 'C', key_right}, {'[', "", 'D', key_left},
    {'O', "", 'A', key_up},      {'O', "", 'B', key_down},    {'O', "", 'C', key_right}, {'O', "", 'D', key_left},
    {'[', "", 'H', key_home},    {'[', "1", '~', key_home},   {'[', "7", '~', key_home}, {'O', "", 'H', key_home},
    {'[', "", 'F', key_end},     {'[', "4", '~', key_end},    {'[', "8", '~', key_end},  {'O', "", 'F', key_end},
    {'[', "2", '~', key_insert}, {'[', "3", '~', key_delete}, {'O', "", 'P', key_f1},    {'[', "11", '~', key_f1},
    {'[', "[", 'A', key_f1},
};

static int next_byte(ByteSource *source, int timeout_ms) {
    if (source->pushed_back >= 0) {
        int b = source->pushed_back;
        source->pushed_back = -1;
        return b;
    }
    return source->next(source->context, timeout_ms);
}

static bool is_parameter(int b) { return b >= 0x30 && b <= 0x3F; }
static bool is_intermediate(int b) { return b >= 0x20 && b <= 0x2F; }
static bool is_final(int b) { return b >= 0x40 && b <= 0x7E; }

// 0 when the table has no such sequence.
static uint16_t sequence_key(char introducer, const char *parameters, int final_byte) {
    for (const SequenceKey &s : sequence_keys)
        if (s.introducer == introducer && s.final_byte == final_byte && std::strcmp(s.parameters, parameters) == 0)
            return s.key;
    return 0;
}

// Reads the rest of a sequence after ESC and its introducer. Returns its key,
// 0 for a sequence to skip, or -1 at the end of input. A byte that cannot
// belong to a sequence ends it and is kept for the next key.
static int read_sequence(ByteSource *source, char introducer) {
    char parameters[16];
    int count = 0;
    bool overlong = false, intermediates = false;
    for (;;) {
        int b = next_byte(source, sequence_wait_ms);
        if (b == byte_end) return -1;
        if (b == byte_timeout) return 0;
        if (introducer == '[' && count == 0 && b == '[' && !intermediates) {
            // Linux console function key: ESC [ [ and one letter.
            int letter = next_byte(source, sequence_wait_ms);
            if (letter == byte_end) return -1;
            if (letter == byte_timeout) return 0;
            return sequence_key('[', "[", letter);
        }
        if (is_parameter(b) && !intermediates) {
            if (count < (int)sizeof parameters - 1)
                parameters[count++] = (char)b;
            else
                overlong = true;
        } else if (is_intermediate(b)) {
            intermediates = true;
        } else if (is_final(b)) {
            parameters[count] = '\0';
            if (overlong || intermediates) return 0;
            return sequence_key(introducer, parameters, b);
        } else {
            source->pushed_back = b;
            return 0;
        }
    }
}

// After an ESC: a sequence, an Alt-modified key, or the Esc key itself.
static int read_after_escape(ByteSource *source) {
    int b = next_byte(source, escape_wait_ms);
    if (b == byte_timeout || b == byte_end) return key_escape;
    if (b == '[' || b == 'O') return read_sequence(source, (char)b);
    if (b >= 0x20 && b <= 0x7F) return 0;  // Alt and a key: no action of its own
    source->pushed_back = b;               // Esc, then another control key
    return key_escape;
}

int decode_key(ByteSource *source) {
    for (;;) {
        int b = next_byte(source, -1);
        if (b == byte_redraw) return key_redraw;
        if (b == byte_resized) return key_window_resized;
        if (b == byte_end || b == byte_timeout) return -1;
        if (b != key_escape) return b;
        int key = read_after_escape(source);
        if (key != 0) return key;
    }
}
