// A program run on a pseudo-terminal of its own, for end-to-end tests that
// need a terminal (the progress line, the help key of an installed copy):
// start it with a given environment, send keys, read what it shows with a
// deadline, and make sure it is gone at the end.
#pragma once
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vector>

struct TerminalSession {
    pid_t pid = -1;
    int master = -1;
    std::string shown;  // every byte the terminal received
    size_t seen = 0;    // where the last wait_for match ended
    int slave = -1;     // the terminal's other side, to read its settings
};

inline long session_now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

// Starts program in dir on a new 80 x 25 terminal. With stdout_path set,
// standard output goes to that file instead and only standard input and
// standard error stay on the terminal.
inline bool session_start(TerminalSession &s, const std::string &program, const std::string &dir,
                          std::vector<std::string> env, const std::string &stdout_path = "") {
    struct winsize size = {25, 80, 0, 0};
    s.pid = forkpty(&s.master, nullptr, nullptr, &size);
    if (s.pid < 0) return false;
    if (s.pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        if (!stdout_path.empty()) {
            int fd = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, 1) < 0) _exit(126);
            close(fd);
        }
        std::vector<char *> envp;
        for (std::string &e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
        execve(program.c_str(), argv, envp.data());
        _exit(127);
    }
    s.slave = open(ptsname(s.master), O_RDWR | O_NOCTTY);
    return s.slave >= 0;
}

// Starts program as a job under a minimal job-control shell on a new
// terminal: the session leader (s.pid) starts the program (s.job) in a
// process group of its own, makes that group the terminal's foreground
// group and waits for it, ending with its exit status (or 128 + signal).
// Unlike a session leader, such a job is not orphaned, so SIGTSTP stops it.
inline bool session_start_job(TerminalSession &s, pid_t *job, const std::string &program,
                              const std::string &dir, std::vector<std::string> env) {
    int pid_pipe[2];
    if (pipe(pid_pipe) != 0) return false;
    struct winsize size = {25, 80, 0, 0};
    s.pid = forkpty(&s.master, nullptr, nullptr, &size);
    if (s.pid < 0) return false;
    if (s.pid == 0) {
        close(pid_pipe[0]);
        if (chdir(dir.c_str()) != 0) _exit(126);
        signal(SIGTTOU, SIG_IGN);
        pid_t child = fork();
        if (child == 0) {
            setpgid(0, 0);
            tcsetpgrp(STDIN_FILENO, getpid());
            signal(SIGTTOU, SIG_DFL);
            signal(SIGPIPE, SIG_DFL);
            std::vector<char *> envp;
            for (std::string &e : env) envp.push_back(e.data());
            envp.push_back(nullptr);
            char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
            execve(program.c_str(), argv, envp.data());
            _exit(127);
        }
        setpgid(child, child);
        tcsetpgrp(STDIN_FILENO, child);
        (void)!write(pid_pipe[1], &child, sizeof child);
        close(pid_pipe[1]);
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    close(pid_pipe[1]);
    bool got = read(pid_pipe[0], job, sizeof *job) == (ssize_t)sizeof *job;
    close(pid_pipe[0]);
    s.slave = open(ptsname(s.master), O_RDWR | O_NOCTTY);
    return got && s.slave >= 0;
}

inline bool session_read_some(TerminalSession &s, int timeout_ms) {
    struct pollfd p = {s.master, POLLIN, 0};
    int ready = poll(&p, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) return true;
    if (ready <= 0) return false;
    char buf[4096];
    ssize_t n = read(s.master, buf, sizeof buf);
    if (n <= 0) return false;
    s.shown.append(buf, (size_t)n);
    return true;
}

// Reads until text appears after the last match, or the deadline passes.
inline bool session_wait_for(TerminalSession &s, const std::string &text, int timeout_ms = 20000) {
    long deadline = session_now_ms() + timeout_ms;
    for (;;) {
        size_t at = s.shown.find(text, s.seen);
        if (at != std::string::npos) {
            s.seen = at + text.size();
            return true;
        }
        long left = deadline - session_now_ms();
        if (left <= 0 || !session_read_some(s, (int)left)) return false;
    }
}

// Reads whatever comes for ms milliseconds.
inline void session_drain(TerminalSession &s, int ms) {
    long deadline = session_now_ms() + ms;
    while (session_now_ms() < deadline) session_read_some(s, (int)(deadline - session_now_ms()));
}

// Sends keys once the program reads them raw (its line editor is waiting),
// so that the terminal's own line editing takes none of them.
inline bool session_send(TerminalSession &s, const std::string &keys, int timeout_ms = 20000) {
    long deadline = session_now_ms() + timeout_ms;
    struct termios t = {};
    while (tcgetattr(s.slave, &t) == 0 && (t.c_lflag & ICANON) && session_now_ms() < deadline)
        usleep(1000);
    if (t.c_lflag & ICANON) return false;
    return write(s.master, keys.data(), keys.size()) == (ssize_t)keys.size();
}

// Sends bytes at once, whatever mode the terminal is in (Ctrl-C while a command runs).
inline bool session_send_now(TerminalSession &s, const std::string &bytes) {
    return write(s.master, bytes.data(), bytes.size()) == (ssize_t)bytes.size();
}

// Waits for the end; the exit status, or -1 after a kill at the deadline.
inline int session_finish(TerminalSession &s, int timeout_ms = 20000) {
    long deadline = session_now_ms() + timeout_ms;
    int status = 0;
    while (s.pid > 0) {
        if (waitpid(s.pid, &status, WNOHANG) == s.pid) break;
        if (session_now_ms() > deadline) {
            kill(s.pid, SIGKILL);
            waitpid(s.pid, nullptr, 0);
            s.pid = -1;
            return -1;
        }
        session_read_some(s, 20);
    }
    s.pid = -1;
    session_drain(s, 50);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// 1 while the terminal is in its normal (canonical, echoing) mode.
inline bool session_canonical(TerminalSession &s) {
    struct termios t = {};
    return tcgetattr(s.slave, &t) == 0 && (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
}

// Waits until the terminal is in the given mode: normal, or raw while the
// line editor reads keys.
inline bool session_wait_for_mode(TerminalSession &s, bool normal, int timeout_ms = 20000) {
    long deadline = session_now_ms() + timeout_ms;
    while (session_canonical(s) != normal) {
        if (session_now_ms() > deadline) return false;
        session_read_some(s, 1);
    }
    return true;
}

// Kills a program still running and closes the terminal.
inline void session_end(TerminalSession &s) {
    if (s.pid > 0) {
        kill(s.pid, SIGKILL);
        waitpid(s.pid, nullptr, 0);
        s.pid = -1;
    }
    if (s.master >= 0) close(s.master);
    if (s.slave >= 0) close(s.slave);
    s.master = s.slave = -1;
}
