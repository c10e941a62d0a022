/*
 * Takes input from a descriptor in blocks of up to 4096 bytes and cuts lines out of them; bytes
 * read past one line stay buffered for the next call.
 */
#include "shell/piped_input.h"

#include <cerrno>
#include <unistd.h>

namespace {
struct InputBuffer {
    unsigned char data[4096];
    ssize_t length = 0;
    ssize_t next = 0;
    bool at_end = false;
};
}  // namespace

static InputBuffer input;

void piped_input_reset() { input = InputBuffer{}; }

// Next byte of the input, or -1 at its end.
static int next_byte(int fd) {
    if (input.next >= input.length) {
        if (input.at_end) return -1;
        ssize_t n;
        do n = read(fd, input.data, sizeof input.data);
        while (n < 0 && errno == EINTR);
        if (n <= 0) {
            input.at_end = true;
            return -1;
        }
        input.length = n;
        input.next = 0;
    }
    return input.data[input.next++];
}

int read_piped_line(int fd, char *line, int size) {
    if (size > 255) size = 255;
    int length = 0;
    auto store = [&](int c) {
        bool printable = c == '\t' || (c >= 0x20 && c <= 0x7E);
        // Characters past the limit are read and dropped, so the tail of a long line never turns
        // up as the next line.
        if (length < size - 1) line[length++] = printable ? (char)c : unreadable_byte;
    };
    int c = next_byte(fd);
    if (c < 0) return 0;
    while (c >= 0 && c != '\n') {
        // Only the byte after a CR tells whether it ends the line: "a\r\n" gives "a", while "a\rb"
        // gives "a?b".
        int next = next_byte(fd);
        if (c == '\r' && (next < 0 || next == '\n')) break;  // CR LF, or a CR ending the input
        store(c);
        c = next;
    }
    line[length] = '\0';
    return 1;
}
