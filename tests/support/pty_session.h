// A program run on a pseudo-terminal of its own, for the end-to-end tests
// that need a terminal (the line editor, the help key, Ctrl-C, the progress
// line): start it with a given environment and window size, send keys, read
// what it shows with a deadline, read the terminal's settings from the other
// side, resize the window, and make sure the program is gone at the end.
#pragma once
#include <string>
#include <sys/types.h>
#include <termios.h>
#include <vector>

long pty_now_ms();

struct PtySession {
    pid_t pid = -1;
    int master = -1;
    int slave = -1;              // kept open to read the terminal's settings
    std::string shown;           // every byte the terminal received
    size_t seen = 0;             // where the last wait_for match ended
    struct termios before = {};  // the settings before the program started
    pid_t job = -1;              // the program when started as a job (start_job)

    PtySession() = default;
    PtySession(const PtySession &) = delete;
    PtySession &operator=(const PtySession &) = delete;
    ~PtySession() { end(); }

    // Starts program (with args) in dir on a new rows x cols terminal with
    // exactly the environment env. With stdout_path set, standard output goes
    // to that file and only standard input and standard error stay on the
    // terminal.
    bool start(const std::string &program, const std::string &dir, std::vector<std::string> env, int rows = 25,
               int cols = 80, const std::string &stdout_path = "", const std::vector<std::string> &args = {});

    // Starts program as a job under a minimal job-control shell on a new
    // terminal: the session leader (pid) starts the program (job) in a
    // process group of its own, makes that group the terminal's foreground
    // group and waits for it, ending with its exit status (or 128 + signal).
    // Unlike a session leader, such a job is not orphaned, so SIGTSTP stops it.
    bool start_job(const std::string &program, const std::string &dir, std::vector<std::string> env, int rows = 25,
                   int cols = 80);

    // Reads what comes within timeout_ms; false when nothing came.
    bool read_some(int timeout_ms);
    // Reads until text appears after the last match, or the deadline passes.
    bool wait_for(const std::string &text, int timeout_ms = 20000);
    // Reads whatever comes for ms milliseconds; what was shown after the last match.
    std::string drain(int ms = 200);

    struct termios settings();
    // 1 while the terminal is in its normal (canonical, echoing) mode.
    bool canonical();
    // Waits until the terminal is in its normal mode (a command runs, or
    // plain line input) or in raw mode (the line editor waits for keys).
    bool wait_for_mode(bool normal, int timeout_ms = 20000);

    // Sends keys once the program reads them raw, so that the terminal's own
    // line editing takes none of them.
    bool send(const std::string &keys, int timeout_ms = 20000);
    // Sends bytes at once, whatever mode the terminal is in.
    bool send_now(const std::string &bytes);

    // Gives the window a new size; the program gets SIGWINCH.
    bool resize(int rows, int cols);

    // Waits for the end: the exit status (128 + signal), or -1 after a kill
    // at the deadline.
    int finish(int timeout_ms = 20000);
    // Kills a program still running and closes the terminal.
    void end();
};
