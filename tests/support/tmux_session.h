// A program run in a tmux window of a tmux server of its own, for tests that
// compare what a real terminal emulator shows: send keys by their names,
// read the screen and the cursor back, resize the window. The server is
// ended with the session.
#pragma once
#include <string>
#include <vector>

struct TmuxSession {
    std::string socket;
    bool started = false;

    // 1 when tmux can be run here.
    static bool available();

    TmuxSession();
    TmuxSession(const TmuxSession &) = delete;
    TmuxSession &operator=(const TmuxSession &) = delete;
    ~TmuxSession();

    // Runs tmux with the arguments on this server; what it printed.
    std::string run(const std::string &args);
    // Starts a shell command in a cols x rows window.
    bool start(const std::string &command, int cols = 80, int rows = 25);
    void keys(const std::string &send_keys_arguments);
    std::string screen();             // capture-pane -p
    std::vector<std::string> rows();  // the screen's rows
    bool cursor(int *col, int *row);
    // The rows and the cursor read in one call of tmux.
    bool snapshot(std::vector<std::string> *rows, int *col, int *row);
    void resize(int cols, int rows);
};
