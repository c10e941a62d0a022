/*
 * Drives a terminal session by running tmux command lines through the shell. run puts the object's
 * socket name in front of the arguments and returns the printed text, which the reading methods
 * pass on or parse. start creates the session called calc that the other requests address, so it
 * has to come first.
 */
#include "support/tmux_session.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

bool TmuxSession::available() { return system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession() {
    static int count = 0;
    // The process id separates test programs running at the same time, the counter separates
    // sessions within one program.
    socket = "numbra-test-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    unsetenv("TMUX");  // a server of its own, also when the tests run inside tmux
}

TmuxSession::~TmuxSession() {
    if (started) run("kill-server");
}

std::string TmuxSession::run(const std::string &args) {
    // The shell parses args, so callers quote whatever it must not split or expand. Error text is
    // discarded, so a failed command usually shows as empty output.
    std::string command = "tmux -L " + socket + " " + args + " 2>/dev/null";
    std::string out;
    if (FILE *p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

bool TmuxSession::start(const std::string &command, int cols, int rows) {
    // Set before the command runs, so the destructor ends the server even when start returns
    // false.
    started = true;
    run("new-session -d -s calc -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " \"" + command + "\"");
    return run("list-sessions").find("calc") != std::string::npos;
}

void TmuxSession::keys(const std::string &send_keys_arguments) { run("send-keys -t calc " + send_keys_arguments); }

std::string TmuxSession::screen() { return run("capture-pane -p -t calc"); }

static std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> TmuxSession::rows() { return lines_of(screen()); }

bool TmuxSession::cursor(int *col, int *row) {
    // Without the single quotes the shell would take # as the start of a comment.
    return std::sscanf(run("display -p -t calc '#{cursor_x},#{cursor_y}'").c_str(), "%d,%d", col, row) == 2;
}

bool TmuxSession::snapshot(std::vector<std::string> *rows, int *col, int *row) {
    // The shell passes the escaped semicolon on to tmux, which takes it as its own command
    // separator. The first printed line is the cursor, such as 5,2, and the rest are the rows.
    std::string out = run("display -p -t calc '#{cursor_x},#{cursor_y}' \\; capture-pane -p -t calc");
    size_t end = out.find('\n');
    if (end == std::string::npos || std::sscanf(out.c_str(), "%d,%d", col, row) != 2) return false;
    *rows = lines_of(out.substr(end + 1));
    return true;
}

void TmuxSession::resize(int cols, int rows) {
    run("resize-window -t calc -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}
