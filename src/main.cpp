// numbra: a reverse-Polish decimal calculator for the terminal.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/console.h"
#include "platform/signals.h"
#include "shell/command_line.h"
#include "shell/command_loop.h"
#include "shell/script_run.h"
#include "shell/session.h"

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

// Ends a run that printed only to standard output (--help, --version,
// --sessions): a text that could not be written is an error, not a success.
static int finish_output(int status = 0) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    std::fprintf(stderr, "numbra: write error on standard output: %s\n", std::strerror(errno));
    return 1;
}

int main(int argc, char **argv) {
    open_missing_standard_streams();
    CommandLine command_line;
    std::string error;
    if (!parse_command_line(argc, argv, &command_line, &error)) {
        std::fprintf(stderr, "numbra: %s\nTry 'numbra --help'.\n\n%s", error.c_str(), usage_text);
        return 2;
    }
    switch (command_line.action) {
    case CommandLine::help: std::fputs(usage_text, stdout); return finish_output();
    case CommandLine::version: std::fputs("numbra " NUMBRA_VERSION "\n", stdout); return finish_output();
    case CommandLine::list_sessions: return finish_output(list_sessions());
    case CommandLine::delete_session:
    case CommandLine::run: break;
    }
    if (command_line.has_session && !session_name_valid(command_line.session)) {
        std::fprintf(stderr,
                     "numbra: '%s' is not a session name (it must not be empty, contain '/' or '..', or start "
                     "with '.')\n",
                     command_line.session.c_str());
        return 2;
    }
    if (command_line.action == CommandLine::delete_session) return delete_session(command_line.session.c_str());
    // A script's lines never come from the line editor, and Ctrl-C ends it
    // as it ends any other program of a script.
    stdin_is_terminal = !command_line.quiet && isatty(STDIN_FILENO);
    stdout_is_terminal = isatty(STDOUT_FILENO);
    install_signal_handlers();
    if (command_line.quiet) return run_script(command_line);
    RecordPlace place;
    if (command_line.has_session) place.session = command_line.session.c_str();
    return run_calculator(place);
}
