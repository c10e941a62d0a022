// numbra: a reverse-Polish decimal calculator for the terminal.
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/console.h"
#include "platform/signals.h"
#include "shell/command_loop.h"

static const char usage[] =
    "Usage: numbra [--help | --version]\n"
    "\n"
    "numbra is a reverse-Polish calculator with decimal numbers of 3 to 1075\n"
    "significant digits. Type numbers and commands at the prompt, for example\n"
    "'2 3 +' or '2 SQRT'; F1 shows the help. Lines can also be piped in:\n"
    "    printf '2 SQRT\\n' | numbra\n"
    "\n"
    "The stack and the registers are kept in the files STACK.VAR and REG.VAR,\n"
    "created in the current directory and deleted when numbra ends.\n"
    "QUIT or EXIT (or the end of input) leaves.\n";

// Standard input, output and error closed by whoever started us are opened
// on /dev/null, so that no file opened later (a record file) takes their
// numbers and receives the calculator's output or is read as its input.
static void open_missing_standard_streams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null < 0) _exit(125);  // no safe way to go on
        if (null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
}

// Ends a run that printed only to standard output (--help, --version): a
// text that could not be written is an error, not a success.
static int finish_output() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "numbra: write error on standard output: %s\n", std::strerror(errno));
    return 1;
}

int main(int argc, char **argv) {
    open_missing_standard_streams();
    if (argc > 1) {
        bool help = std::strcmp(argv[1], "--help") == 0;
        bool version = std::strcmp(argv[1], "--version") == 0;
        if ((help || version) && argc == 2) {
            std::fputs(help ? usage : "numbra " NUMBRA_VERSION "\n", stdout);
            return finish_output();
        }
        // The first argument that is wrong is named: after --help or
        // --version that is the one that follows.
        const char *wrong = help || version ? argv[2] : argv[1];
        std::fprintf(stderr, "numbra: unknown argument '%s'\nTry 'numbra --help'.\n", wrong);
        return 2;
    }
    stdin_is_terminal = isatty(STDIN_FILENO);
    stdout_is_terminal = isatty(STDOUT_FILENO);
    install_signal_handlers();
    return run_calculator();
}
