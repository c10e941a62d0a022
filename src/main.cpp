// numbra: a reverse-Polish decimal calculator for the terminal.
#include <cstdio>
#include <cstring>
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

int main(int argc, char **argv) {
    if (argc > 1) {
        if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
            std::puts("numbra " NUMBRA_VERSION);
            return 0;
        }
        std::fprintf(stderr, "numbra: unknown argument '%s'\nTry 'numbra --help'.\n", argv[1]);
        return 2;
    }
    stdin_is_terminal = isatty(STDIN_FILENO);
    stdout_is_terminal = isatty(STDOUT_FILENO);
    install_signal_handlers();
    return run_calculator();
}
