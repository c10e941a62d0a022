/*
 * Turns argv into a CommandLine in one pass from left to right, and holds the usage text. Each
 * argument is a source to run, the end-of-options mark or an option; find_option looks options up
 * in option_names and hands back a value written in the same argument, else parse_command_line
 * takes the next one. The check that needs the final action follows the loop. A failure returns 0
 * at once, leaving *out partly filled.
 */
#include "shell/command_line.h"

#include <cstring>

// The adjacent literals join into one string; the doubled backslash in the printf example prints
// as a single one.
const char usage_text[] =
    "Usage: numbra [OPTION]... [FILE]...\n"
    "\n"
    "numbra is a reverse-Polish calculator with decimal numbers of 3 to 1075\n"
    "significant digits. Type numbers and commands at the prompt, for example\n"
    "'2 3 +' or '2 SQRT'; F1 shows the help. Lines can also be piped in:\n"
    "    printf '2 SQRT\\n' | numbra\n"
    "\n"
    "With -e or FILE numbra runs the lines and prints only the top of the stack\n"
    "at the end, in plain form (1.41, 1.4142135623e0); messages go to standard\n"
    "error as FILE:LINE: message.\n"
    "  -e LINE               run LINE (repeatable; mixed with FILEs in order)\n"
    "  FILE                  run the lines of FILE; '-' is standard input\n"
    "  -q, --quiet           the same plain output for lines piped in\n"
    "      --stop-on-error   stop at the first line that printed a message\n"
    "  -s, --session NAME    keep the stack, registers and settings in the named\n"
    "                        session, saved after every line\n"
    "      --sessions        list the saved sessions with their depth and size\n"
    "      --delete-session NAME  remove a saved session\n"
    "      --help            show this text\n"
    "      --version         show the version\n"
    "  --                    end of options (a FILE may then start with '-')\n"
    "\n"
    "Exit status with -e, FILE or -q: 0 when every line ran cleanly, 1 when a\n"
    "message was printed, 2 for a bad option or an unreadable file.\n"
    "\n"
    "The stack and the registers are kept in the files STACK.VAR and REG.VAR,\n"
    "created in the current directory and deleted when numbra ends (with -e,\n"
    "FILE or -q in a private temporary directory; with a session in\n"
    "$XDG_STATE_HOME/numbra/sessions/NAME, by default ~/.local/state/...).\n"
    "QUIT or EXIT (or the end of input) leaves.\n";

namespace {
// Options that take a value, in their long and short spellings.
enum OptionKind {
    opt_expression,
    opt_session,
    opt_delete_session,
    opt_quiet,
    opt_stop,
    opt_sessions,
    opt_help,
    opt_version
};
struct OptionName {
    const char *name;
    OptionKind kind;
    bool takes_value;
};
const OptionName option_names[] = {
    {"-e", opt_expression, true},
    {"--expression", opt_expression, true},
    {"-s", opt_session, true},
    {"--session", opt_session, true},
    {"--delete-session", opt_delete_session, true},
    {"-q", opt_quiet, false},
    {"--quiet", opt_quiet, false},
    {"--stop-on-error", opt_stop, false},
    {"--sessions", opt_sessions, false},
    {"--help", opt_help, false},
    {"--version", opt_version, false},
};
}  // namespace

// Gives the table row for arg, nullptr for an unknown one. *value stays nullptr when the name
// stands alone, which tells the caller to look further; otherwise it points into arg.
static const OptionName *find_option(const char *arg, const char **value) {
    *value = nullptr;
    for (const OptionName &o : option_names) {
        size_t n = std::strlen(o.name);
        // A matching prefix is not enough: '--sessions' begins with '--session' too, but an 's'
        // follows instead of the end or '=', so the search goes on to its own row.
        if (std::strncmp(arg, o.name, n) != 0) continue;
        if (arg[n] == '\0') return &o;
        // --session=NAME, and -eLINE for the short ones.
        if (o.takes_value && arg[n] == '=' && o.name[1] == '-') {
            *value = arg + n + 1;
            return &o;
        }
        // '-e2 3 +' gives '2 3 +'. No '=' is skipped here: '-s=x' gives the name '=x'.
        if (o.takes_value && o.name[1] != '-') {
            *value = arg + n;
            return &o;
        }
    }
    return nullptr;
}

int parse_command_line(int argc, char **argv, CommandLine *out, std::string *error) {
    *out = CommandLine{};
    bool options_ended = false;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        // A lone '-' is a source, not an option. After '--' it is a file of that name.
        if (options_ended || arg[0] != '-' || std::strcmp(arg, "-") == 0) {
            bool is_stdin = !options_ended && std::strcmp(arg, "-") == 0;
            out->sources.push_back({is_stdin ? ScriptSource::standard_input : ScriptSource::file, arg});
            continue;
        }
        if (std::strcmp(arg, "--") == 0) {
            options_ended = true;
            continue;
        }
        const char *value;
        const OptionName *option = find_option(arg, &value);
        if (!option) {
            *error = std::string("unknown argument '") + arg + "'";
            return 0;
        }
        // The next argument is taken whatever it looks like: in '-e --' the line to run is '--',
        // and options go on. '--session=' gives an empty value, not nullptr, so it takes nothing
        // more.
        if (option->takes_value && !value) {
            if (i + 1 >= argc) {
                *error = std::string("option '") + arg + "' needs a value";
                return 0;
            }
            value = argv[++i];
        }
        switch (option->kind) {
        case opt_expression: out->sources.push_back({ScriptSource::expression, value}); break;
        case opt_session:
        case opt_delete_session:
            // Both options share one name, and repeating it is accepted: '-s a --delete-session a'
            // passes, '-s a -s b' fails.
            if (out->has_session && out->session != value) {
                *error = "only one session at a time";
                return 0;
            }
            out->has_session = true;
            out->session = value;
            // -s leaves the action alone, so a deletion asked for earlier stands.
            if (option->kind == opt_delete_session) out->action = CommandLine::delete_session;
            break;
        case opt_quiet: out->quiet = true; break;
        case opt_stop: out->stop_on_error = true; break;
        case opt_sessions: out->action = CommandLine::list_sessions; break;
        case opt_help: out->action = CommandLine::help; break;
        case opt_version: out->action = CommandLine::version; break;
        }
    }
    // --help and --version stand alone: the first other argument is wrong.
    if (out->action == CommandLine::help || out->action == CommandLine::version) {
        const char *own = out->action == CommandLine::help ? "--help" : "--version";
        // The action is the last one given, so '--help --version' is refused at '--help', while
        // '--help --help' passes.
        for (int i = 1; i < argc; i++)
            if (std::strcmp(argv[i], own) != 0) {
                *error = std::string("unknown argument '") + argv[i] + "'";
                return 0;
            }
    }
    // Any source, '-' included, brings the plain output; without one, only -q does.
    if (!out->sources.empty()) out->quiet = true;
    return 1;
}
