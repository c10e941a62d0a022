/*
 * Holds the two terminal flags and writes bytes to standard output, going on after a partial
 * write.
 */
#include "platform/tty.h"

#include <cerrno>
#include <unistd.h>

bool stdin_is_terminal = false;
bool stdout_is_terminal = false;

int terminal_write(const char *bytes, size_t length) {
    while (length > 0) {
        ssize_t n = write(STDOUT_FILENO, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so EIO stands in.
            if (n == 0) errno = EIO;
            return 0;
        }
        bytes += n;
        length -= (size_t)n;
    }
    return 1;
}
