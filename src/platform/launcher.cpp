#include "platform/launcher.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/console.h"

static volatile pid_t running_child = 0;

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

std::vector<std::vector<std::string>> help_viewers(const std::string &help_path) {
    std::vector<std::vector<std::string>> viewers;
    auto add = [&](std::vector<std::string> words) {
        if (words.empty()) return;
        std::string program = find_program(words[0].c_str());
        if (program.empty()) return;
        words[0] = program;
        words.push_back(help_path);
        viewers.push_back(words);
    };
    if (is_executable("./list")) add({"./list"});
    add({"list"});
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
    std::string bytes = "\x1b" "D" "\x1b" "M" "\x1b" "7\r\x1b[L";
    bytes += text;
    bytes += "\x1b" "8" "\x1b[B";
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

int run_and_wait(const std::vector<std::vector<std::string>> &programs) {
    if (programs.empty()) return 0;
    struct sigaction ignore = {}, old_int, old_quit;
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    pid_t pid = fork();
    if (pid == 0) {
        // The child starts with the signal defaults any program expects.
        for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ}) signal(sig, SIG_DFL);
        exec_first(programs);
        _exit(127);
    }
    int ran = 0;
    if (pid > 0) {
        running_child = pid;
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        running_child = 0;
        ran = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
    }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return ran;
}

void launcher_stop_now() {
    if (running_child > 0) kill(running_child, SIGTERM);
}
