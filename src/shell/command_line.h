// The program's arguments: what to do (run, help, version, list or delete
// saved sessions), the lines to run (-e LINE, FILE, '-' for standard input,
// in the order given), and the options of a run (-q, --stop-on-error,
// --session NAME). Parsing only; nothing runs here.
#pragma once
#include <string>
#include <vector>

struct ScriptSource {
    enum Kind { expression, file, standard_input } kind;
    std::string text;  // the line of -e, or the file name
};

struct CommandLine {
    enum Action { run, help, version, list_sessions, delete_session } action = run;
    std::vector<ScriptSource> sources;  // empty: lines from standard input
    bool quiet = false;                 // -q: output for programs (also with any source)
    bool stop_on_error = false;
    bool has_session = false;
    std::string session;  // --session NAME or --delete-session NAME
};

// Fills *out from argv; 0 with the reason in *error for a bad option.
[[nodiscard]] int parse_command_line(int argc, char **argv, CommandLine *out, std::string *error);

// The usage text of --help (and of a bad option, on standard error).
extern const char usage_text[];
