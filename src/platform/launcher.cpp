#include "platform/launcher.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/console.h"

// The viewer runs in a process group of its own, numbered by its pid; while
// it runs that group is the terminal's foreground group.
static volatile pid_t running_child = 0;
static volatile sig_atomic_t child_has_terminal = 0;

// Makes group the terminal's foreground group; async-signal-safe. SIGTTOU
// is blocked meanwhile: a process outside the foreground group may do this.
static void give_terminal(pid_t group) {
    sigset_t ttou, old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &old);
    tcsetpgrp(STDIN_FILENO, group);
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

static bool is_executable(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

static bool is_readable(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

std::string find_program(const char *name) {
    std::string n = name;
    if (n.empty()) return "";
    if (n.find('/') != std::string::npos) return is_executable(n) ? n : "";
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + n;
        if (is_executable(candidate)) return candidate;
        if (end == std::string::npos) return "";
        start = end + 1;
    }
}

// The words of a PAGER value, split at blanks and tabs; no shell reads them.
static std::vector<std::string> split_words(const char *text) {
    std::vector<std::string> words;
    std::string word;
    for (const char *p = text;; p++) {
        if (*p == ' ' || *p == '\t' || *p == '\0') {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (*p == '\0') return words;
        } else {
            word += *p;
        }
    }
}

std::string help_entry_pattern(const std::string &name) {
    std::string pattern = "^  ";
    for (char c : name) {
        if (std::strchr("\\^$.*[]", c))
            pattern += std::string("\\") + c;  // literal after a backslash in every dialect
        else if (std::strchr("+?|(){}", c))
            pattern += std::string("[") + c + "]";  // a backslash would make these special in GNU basic syntax
        else
            pattern += c;
    }
    return pattern + "  ";
}

// The viewers that take +/pattern before the file to start at a match.
static const char *const searching_viewers[] = {"less", "more"};

// The name of the program a path runs, after following links (busybox
// applets are links to busybox, whose more takes no +/pattern).
static std::string program_name(const std::string &path) {
    char real[PATH_MAX];
    std::string target = realpath(path.c_str(), real) ? real : path;
    return target.substr(target.rfind('/') + 1);
}

std::vector<std::vector<std::string>> help_viewers(const std::string &help_path, const std::string &topic) {
    std::vector<std::vector<std::string>> viewers;
    auto add = [&](std::vector<std::string> words) {
        if (words.empty()) return;
        std::string program = find_program(words[0].c_str());
        if (program.empty()) return;
        words[0] = program;
        if (!topic.empty()) {
            std::string name = program_name(program);
            for (const char *viewer : searching_viewers)
                if (name == viewer) words.push_back("+/" + help_entry_pattern(topic));
        }
        words.push_back(help_path);
        viewers.push_back(words);
    };
    add({"list"});  // along PATH only: never a program that happens to be in the current directory
    if (const char *pager = std::getenv("PAGER")) add(split_words(pager));
    add({"less"});
    add({"more"});
    return viewers;
}

// The directory of the running program, empty when it cannot be told.
static std::string program_directory() {
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "";
    std::string path(exe, (size_t)n);
    return path.substr(0, path.rfind('/'));
}

std::string find_help_file() {
    static const char name[] = "numbra.hlp";
    std::string dir = program_directory();
    std::vector<std::string> places = {name};
    if (!dir.empty()) places.push_back(dir + "/" + name);  // a build tree
    places.push_back(std::string(NUMBRA_DATADIR) + "/" + name);
    // Installed under another prefix than the configured one.
    if (!dir.empty()) places.push_back(dir + "/../share/numbra/" + name);
    for (const std::string &place : places)
        if (is_readable(place)) return place;
    return "";
}

void show_note_above_line(const char *text) {
    // Index and reverse index make room below at the bottom of the screen
    // (scrolling it) and come back to the same cell; save the cursor, insert
    // a blank row at the line, which moves down, write the note there, and
    // go back to the saved cell, one row down.
    std::string bytes =
        "\x1b"
        "D"
        "\x1b"
        "M"
        "\x1b"
        "7\r\x1b[L";
    bytes += text;
    bytes +=
        "\x1b"
        "8"
        "\x1b[B";
    out_write_now(bytes.data(), bytes.size());
}

static void exec_first(const std::vector<std::vector<std::string>> &programs) {
    for (const std::vector<std::string> &words : programs) {
        std::vector<char *> argv;
        for (const std::string &w : words) argv.push_back(const_cast<char *>(w.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
    }
}

static int run_was_stopped = 0;

int last_run_was_stopped() { return run_was_stopped; }

int run_and_wait(const std::vector<std::vector<std::string>> &programs) {
    run_was_stopped = 0;
    if (programs.empty()) return 0;
    struct sigaction ignore = {}, old_int, old_quit;
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    bool foreground = isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();
    // The viewer's own children (a PAGER script running less) become ours
    // when it ends before them, so that they can be waited for too.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        if (foreground) give_terminal(getpid());
        // The child starts with the signal defaults any program expects, but
        // what was ignored when the calculator started stays ignored.
        // Caught signals go back to their defaults at exec by themselves.
        if (old_int.sa_handler != SIG_IGN) signal(SIGINT, SIG_DFL);
        if (old_quit.sa_handler != SIG_IGN) signal(SIGQUIT, SIG_DFL);
        signal(SIGXFSZ, SIG_DFL);
        exec_first(programs);
        _exit(127);
    }
    int ran = 0;
    if (pid > 0) {
        setpgid(pid, pid);  // in both processes, whichever runs first
        running_child = pid;
        if (foreground) {
            give_terminal(pid);
            child_has_terminal = 1;
        }
        int status = 0;
        for (;;) {
            pid_t got = waitpid(pid, &status, WUNTRACED);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 || !WIFSTOPPED(status)) break;
            // The viewer was stopped (Ctrl-Z in it): the calculator stops
            // with it, as one job, and both go on together. A viewer stopped
            // for reading the terminal while it was not its own (the
            // calculator was stopped meanwhile) gets it back and goes on.
            run_was_stopped = 1;
            int by = WSTOPSIG(status);
            if (by != SIGTTIN && by != SIGTTOU) {
                if (foreground) give_terminal(getpgrp());
                struct sigaction tstp;
                if (sigaction(SIGTSTP, nullptr, &tstp) == 0 && tstp.sa_handler != SIG_IGN) raise(SIGTSTP);
            }
            if (foreground) give_terminal(pid);
            kill(-pid, SIGCONT);
        }
        if (foreground) {
            child_has_terminal = 0;
            give_terminal(getpgrp());
        }
        while (waitpid(-pid, nullptr, WNOHANG) > 0) {
        }
        running_child = 0;
        ran = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return ran;
}

static void pause_ms(long ms) {
    struct timespec t = {0, ms * 1000000L};
    nanosleep(&t, nullptr);
}

// Waits up to ms milliseconds for every process of the group to end; 1 when they did.
static int group_ended_within(pid_t group, long ms) {
    for (long waited = 0;; waited += 10) {
        while (waitpid(-group, nullptr, WNOHANG) > 0) {
            // the viewer, and what it started that has become ours
        }
        if (kill(-group, 0) != 0 && errno == ESRCH) return 1;
        if (waited >= ms) return 0;
        pause_ms(10);
    }
}

void launcher_stop_now() {
    pid_t group = running_child;
    if (group <= 0) return;
    kill(-group, SIGTERM);
    kill(-group, SIGCONT);  // a stopped viewer must run to end
    if (!group_ended_within(group, 2000)) {
        kill(-group, SIGKILL);
        (void)group_ended_within(group, 1000);
    }
    if (child_has_terminal) {
        child_has_terminal = 0;
        give_terminal(getpgrp());
    }
    running_child = 0;
}
