// numbra: a reverse-Polish decimal calculator for the terminal.
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/console.h"
#include "platform/signals.h"
#include "shell/command_line.h"
#include "shell/command_loop.h"
#include "shell/script_run.h"
#include "shell/session.h"

int main(int argc, char **argv) {
    CommandLine command_line;
    std::string error;
    if (!parse_command_line(argc, argv, &command_line, &error)) {
        std::fprintf(stderr, "numbra: %s\nTry 'numbra --help'.\n\n%s", error.c_str(), usage_text);
        return 2;
    }
    switch (command_line.action) {
    case CommandLine::help: std::fputs(usage_text, stdout); return 0;
    case CommandLine::version: std::puts("numbra " NUMBRA_VERSION); return 0;
    case CommandLine::list_sessions: return list_sessions();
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
