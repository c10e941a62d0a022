/*
 * Runs a program on a pseudo-terminal and talks to it through the master side. start or start_job
 * opens the terminal and forks; read_some then appends whatever arrives to shown, and wait_for
 * searches it from seen onwards. The waiting methods keep reading while they wait, so a program
 * with much to write does not block on a full terminal. The slave side stays open here too, which
 * lets the terminal's settings be read at any time. finish collects the exit status, and end kills
 * what is left and closes both sides.
 */
#include "support/pty_session.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

// The monotonic clock keeps deadlines right when the system time is changed.
long pty_now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

bool PtySession::start(const std::string &program, const std::string &dir, std::vector<std::string> env, int rows,
                       int cols, const std::string &stdout_path, const std::vector<std::string> &args) {
    struct winsize size = {(unsigned short)rows, (unsigned short)cols, 0, 0};
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return false;
    // Read before the fork, so the program cannot have changed the settings yet.
    if (tcgetattr(slave, &before) != 0) return false;
    pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(master);
        // login_tty starts a new session, makes the terminal its standard streams and closes the
        // descriptor it was given, hence the dup. Status 126 means the set-up failed.
        if (login_tty(dup(slave)) != 0 || chdir(dir.c_str()) != 0) _exit(126);
        close(slave);
        // This has to follow login_tty, which would point standard output back at the terminal.
        if (!stdout_path.empty()) {
            int fd = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, 1) < 0) _exit(126);
            close(fd);
        }
        std::vector<char *> envp;
        for (std::string &e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<char *> argv = {const_cast<char *>(program.c_str())};
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only when execve fails.
        _exit(127);
    }
    return true;
}

bool PtySession::start_job(const std::string &program, const std::string &dir, std::vector<std::string> env, int rows,
                           int cols) {
    // The program is a grandchild here, so its pid comes back from the session leader through this
    // pipe.
    int pid_pipe[2];
    if (pipe(pid_pipe) != 0) return false;
    struct winsize size = {(unsigned short)rows, (unsigned short)cols, 0, 0};
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return false;
    if (tcgetattr(slave, &before) != 0) return false;
    pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(pid_pipe[0]);
        close(master);
        if (login_tty(dup(slave)) != 0 || chdir(dir.c_str()) != 0) _exit(126);
        close(slave);
        // A process outside the foreground group that calls tcsetpgrp gets SIGTTOU, which would
        // stop it. The child inherits the ignored signal and needs it for its own call.
        signal(SIGTTOU, SIG_IGN);
        pid_t child = fork();
        if (child == 0) {
            setpgid(0, 0);
            tcsetpgrp(STDIN_FILENO, getpid());
            // Ignored signals stay ignored across execve, so the program would otherwise start
            // with them ignored.
            signal(SIGTTOU, SIG_DFL);
            signal(SIGPIPE, SIG_DFL);
            std::vector<char *> envp;
            for (std::string &e : env) envp.push_back(e.data());
            envp.push_back(nullptr);
            char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
            execve(program.c_str(), argv, envp.data());
            _exit(127);
        }
        // Leader and child both set the group and the foreground, so it is done whichever runs
        // first: before the child's execve and before the pid is reported.
        setpgid(child, child);
        tcsetpgrp(STDIN_FILENO, child);
        (void)!write(pid_pipe[1], &child, sizeof child);
        close(pid_pipe[1]);
        int status = 0;
        // Without WUNTRACED a stopped job does not end this wait; only its exit or death does.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // A job killed by SIGKILL (9) makes the leader exit with 137.
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    // With this copy of the write end closed, a leader that exits during set-up makes the read
    // return 0 instead of waiting forever.
    close(pid_pipe[1]);
    bool got = read(pid_pipe[0], &job, sizeof job) == (ssize_t)sizeof job;
    close(pid_pipe[0]);
    return got;
}

bool PtySession::read_some(int timeout_ms) {
    if (master < 0) return false;
    struct pollfd p = {master, POLLIN, 0};
    int ready = poll(&p, 1, timeout_ms);
    // An interrupted poll is no time-out, so the caller gets true and tries again with the time it
    // has left.
    if (ready < 0 && errno == EINTR) return true;
    if (ready <= 0) return false;
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) return false;
    shown.append(buf, (size_t)n);
    return true;
}

bool PtySession::wait_for(const std::string &text, int timeout_ms) {
    long deadline = pty_now_ms() + timeout_ms;
    for (;;) {
        // Searching again from seen, not from the newest bytes, finds a text that arrived split
        // over two reads.
        size_t at = shown.find(text, seen);
        if (at != std::string::npos) {
            // Moving past the match means that waiting twice for the same prompt needs it to be
            // shown twice.
            seen = at + text.size();
            return true;
        }
        long left = deadline - pty_now_ms();
        if (left <= 0 || !read_some((int)left)) return false;
    }
}

std::string PtySession::drain(int ms) {
    long deadline = pty_now_ms() + ms;
    while (pty_now_ms() < deadline) read_some((int)(deadline - pty_now_ms()));
    // seen stays where it was, so a later wait_for can still match this text.
    return shown.substr(seen);
}

struct termios PtySession::settings() {
    struct termios t = {};
    tcgetattr(slave, &t);
    return t;
}

bool PtySession::canonical() {
    struct termios t = {};
    return tcgetattr(slave, &t) == 0 && (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
}

bool PtySession::wait_for_mode(bool normal, int timeout_ms) {
    long deadline = pty_now_ms() + timeout_ms;
    // The mode is polled, and read_some(1) also serves as the pause between two checks.
    while (canonical() != normal) {
        if (pty_now_ms() > deadline) return false;
        read_some(1);  // what the program writes meanwhile never fills the terminal
    }
    return true;
}

bool PtySession::send(const std::string &keys, int timeout_ms) {
    if (!wait_for_mode(false, timeout_ms)) return false;
    return send_now(keys);
}

bool PtySession::send_now(const std::string &bytes) {
    // A partial write counts as a failure.
    return master >= 0 && write(master, bytes.data(), bytes.size()) == (ssize_t)bytes.size();
}

bool PtySession::resize(int rows, int cols) {
    struct winsize size = {(unsigned short)rows, (unsigned short)cols, 0, 0};
    return ioctl(master, TIOCSWINSZ, &size) == 0;
}

int PtySession::finish(int timeout_ms) {
    long deadline = pty_now_ms() + timeout_ms;
    int status = 0;
    while (pid > 0) {
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        if (pty_now_ms() > deadline) {
            kill(pid, SIGKILL);
            // The killed child still has to be waited for, or it would remain as a zombie. job
            // keeps its value so that end can kill it.
            waitpid(pid, nullptr, 0);
            pid = -1;
            return -1;
        }
        read_some(20);
    }
    pid = -1;
    job = -1;  // a job's session leader ends only after the job
    // Collects output written just before the exit, which may not have been read yet.
    drain(50);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void PtySession::end() {
    // The job is not a child of this process, so it can only be signalled here, not waited for.
    if (job > 0) {
        kill(job, SIGKILL);
        job = -1;
    }
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
    // With every field back at -1, a second call, such as the destructor's, does nothing.
    master = slave = -1;
}
