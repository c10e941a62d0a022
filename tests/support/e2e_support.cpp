/*
 * Drives the numbra binary as a child process over three pipes, and loads transcript cases made of
 * input and expected text. run_numbra does a whole run in a throwaway directory: start, feed the
 * input, collect both outputs, reap, delete. For a dialogue, start_numbra comes first, then
 * send_input and wait_for_output in turn, and finish_numbra last, since it closes the pipes and
 * reaps the child. Standard output gathers in the RunningNumbra between those calls.
 */
#include "support/e2e_support.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static std::string make_temp_dir() {
    char path[] = "/tmp/numbra-e2e-XXXXXX";
    if (!mkdtemp(path)) return "";
    return path;
}

// lstat does not follow links, so a symbolic link to a directory is itself unlinked and what it
// points to stays.
static void remove_tree(const std::string &dir) {
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            std::string p = dir + "/" + name;
            struct stat st;
            if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                remove_tree(p);
            else
                unlink(p.c_str());
        }
        closedir(d);
    }
    rmdir(dir.c_str());
}

static bool exists(const std::string &p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

RunResult run_numbra(const std::string &input, const std::vector<std::string> &args, int timeout_seconds) {
    RunResult result;
    std::string dir = make_temp_dir();
    RunningNumbra p = start_numbra(dir, args);
    if (p.pid < 0) return result;
    pid_t pid = p.pid;
    int in_pipe[2] = {-1, p.in}, out_pipe[2] = {p.out, -1}, err_pipe[2] = {p.err, -1};
    // With a blocking write, input larger than the pipe could hang this process while the child
    // hangs on a full output pipe. Without blocking, the loop below can switch between writing and
    // reading.
    fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
    size_t written = 0;
    if (input.empty()) close(in_pipe[1]), in_pipe[1] = -1;
    time_t deadline = time(nullptr) + timeout_seconds;
    int open_outputs = 2;
    while (open_outputs > 0) {
        // poll skips negative descriptors, so an output that has ended keeps its slot as -1; a
        // closed input is left out through n.
        struct pollfd fds[3] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {in_pipe[1], POLLOUT, 0}};
        int n = in_pipe[1] >= 0 ? 3 : 2;
        int left = (int)(deadline - time(nullptr));
        if (left <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        // The one-second limit brings the loop back to the deadline test even when the child is
        // silent.
        if (poll(fds, n, 1000) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; i++)
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP))) {
                char buf[65536];
                ssize_t r = read(fds[i].fd, buf, sizeof buf);
                if (r <= 0) {
                    close(fds[i].fd);
                    (i == 0 ? out_pipe[0] : err_pipe[0]) = -1;
                    open_outputs--;
                } else {
                    (i == 0 ? result.out : result.err).append(buf, (size_t)r);
                }
            }
        if (n == 3 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t w = write(in_pipe[1], input.data() + written, input.size() - written);
            if (w > 0) written += (size_t)w;
            // An error other than a full pipe, such as EPIPE from a child that has stopped
            // reading, gives up the rest of the input, while the outputs are still read to their
            // end.
            if (w < 0 && errno != EAGAIN) written = input.size();
            if (written >= input.size()) close(in_pipe[1]), in_pipe[1] = -1;
        }
    }
    if (in_pipe[1] >= 0) close(in_pipe[1]);
    if (out_pipe[0] >= 0) close(out_pipe[0]);
    if (err_pipe[0] >= 0) close(err_pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal reports 128 plus the signal number, so one killed at the deadline
    // gives 128 + 9 = 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.files_left = exists(dir + "/STACK.VAR") || exists(dir + "/REG.VAR");
    remove_tree(dir);
    return result;
}

static const std::string marker_text = "\xe2\x97\x84";

// Drops the first three lines and puts marker_text in place of each 0x11 byte; output with fewer
// than three newlines gives an empty string.
std::string transcript_of(const std::string &out) {
    size_t start = 0;
    for (int lines = 0; lines < 3 && start != std::string::npos; lines++) {
        start = out.find('\n', start);
        if (start != std::string::npos) start++;
    }
    std::string body = start == std::string::npos ? "" : out.substr(start);
    std::string shown;
    for (char c : body)
        if (c == 0x11)
            shown += marker_text;
        else
            shown += c;
    return shown;
}

// "N> text" or "N>" at the start of a line: a prompt; returns the text.
static bool prompt_text(const std::string &line, std::string *text) {
    size_t i = 0;
    while (i < line.size() && isdigit((unsigned char)line[i])) i++;
    if (i == 0 || i >= line.size() || line[i] != '>') return false;
    if (i + 1 == line.size()) {
        *text = "";
        return true;
    }
    // Only a space may follow the >, so "12> 3 4 +" yields "3 4 +" while "12>x" counts as printed
    // output.
    if (line[i + 1] != ' ') return false;
    *text = line.substr(i + 2);
    return true;
}

// Splits a case body into what is typed and what should appear. The lines "1> 2 3 +", "5" and "2>"
// give the input "2 3 +" and an expected text of all three lines, the last as "2> " with the space
// that a bare prompt lacks in the case file.
static void finish_case(TranscriptCase &c, std::vector<std::string> &body, std::vector<TranscriptCase> &out) {
    while (!body.empty() && body.back().empty()) body.pop_back();
    if (c.name.empty()) return;
    std::string text;
    for (size_t i = 0; i < body.size(); i++) {
        std::string line = body[i];
        std::string input;
        if (prompt_text(line, &input)) {
            bool last = i + 1 == body.size();
            std::string prompt = line.substr(0, line.find('>') + 1) + " ";
            // A bare prompt at the end is where the input runs out, so it is expected but sends
            // nothing; a bare prompt earlier in the body sends an empty line.
            if (last && input.empty()) {
                text += prompt + "\n";
                continue;
            }
            c.input += input + "\n";
            line = prompt + input;
        }
        text += line + "\n";
    }
    c.expected = text;
    out.push_back(c);
}

std::vector<TranscriptCase> load_transcripts() {
    std::vector<TranscriptCase> cases;
    std::vector<std::string> files;
    std::string dir = std::string(NUMBRA_TEST_DATA) + "/transcripts";
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 4 && name.substr(name.size() - 4) == ".txt") files.push_back(name);
        }
        closedir(d);
    }
    // readdir promises no order; sorting keeps the cases in the same order on every run.
    std::sort(files.begin(), files.end());
    for (const std::string &file : files) {
        std::ifstream in(dir + "/" + file);
        std::string line;
        TranscriptCase current;
        std::vector<std::string> body;
        int number = 0;
        while (std::getline(in, line)) {
            number++;
            if (line.rfind("=== ", 0) == 0) {
                finish_case(current, body, cases);
                current = TranscriptCase{};
                current.file = file;
                current.name = line.substr(4);
                current.line = number;
                body.clear();
            } else if (!current.name.empty()) {
                body.push_back(line);
            }
        }
        // No heading follows the last case of a file, so it is finished here. In a file without
        // headings the name is still empty and finish_case adds nothing.
        finish_case(current, body, cases);
    }
    return cases;
}

std::string new_temp_dir() { return make_temp_dir(); }
void remove_temp_dir(const std::string &dir) { remove_tree(dir); }
bool path_exists(const std::string &path) { return exists(path); }

RunningNumbra start_numbra(const std::string &dir, const std::vector<std::string> &args, long long file_size_limit) {
    RunningNumbra p;
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) return p;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        // If the child kept the write end of its own input, it would not see end of input when the
        // parent closes its copy.
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
        // Set-up failures in the child show up as exit statuses: 126 for the directory, 125 for
        // the size limit, 127 when the program cannot be executed.
        if (chdir(dir.c_str()) != 0) _exit(126);
        // The calculator starts as a shell starts it: this test program
        // ignores SIGPIPE, which numbra would otherwise keep ignoring.
        signal(SIGPIPE, SIG_DFL);
        if (file_size_limit >= 0) {
            struct rlimit lim;
            getrlimit(RLIMIT_FSIZE, &lim);
            lim.rlim_cur = (rlim_t)file_size_limit;
            if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(125);
        }
        std::vector<char *> argv;
        argv.push_back((char *)NUMBRA_BINARY);
        for (const std::string &a : args) argv.push_back((char *)a.c_str());
        argv.push_back(nullptr);
        execv(NUMBRA_BINARY, argv.data());
        _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    // Writing to a child that has already gone then fails with EPIPE instead of killing the test
    // program.
    signal(SIGPIPE, SIG_IGN);
    p.pid = pid;
    p.in = in_pipe[1];
    p.out = out_pipe[0];
    p.err = err_pipe[0];
    return p;
}

// Searches everything gathered in p.output so far, so text that arrived during an earlier call
// matches at once. When the output ends first, the result depends on what has been gathered.
bool wait_for_output(RunningNumbra &p, const std::string &text, int timeout_ms) {
    for (int waited = 0; p.output.find(text) == std::string::npos; waited += 50) {
        if (waited > timeout_ms) return false;
        struct pollfd fd = {p.out, POLLIN, 0};
        if (poll(&fd, 1, 50) > 0) {
            char buf[4096];
            ssize_t n = read(p.out, buf, sizeof buf);
            if (n <= 0) return p.output.find(text) != std::string::npos;
            p.output.append(buf, (size_t)n);
        }
    }
    return true;
}

void send_input(RunningNumbra &p, const std::string &text) {
    if (write(p.in, text.data(), text.size()) != (ssize_t)text.size()) {
    }
}

// Closing the input tells the child that no more is coming. Its standard output is read while
// waiting, because a child blocked on a full pipe could not exit; after timeout_ms it is killed,
// which gives status 137.
int finish_numbra(RunningNumbra &p, std::string *err, int timeout_ms) {
    if (p.in >= 0) close(p.in), p.in = -1;
    int status = 0;
    for (int waited = 0;; waited += 20) {
        pid_t r = waitpid(p.pid, &status, WNOHANG);
        if (r == p.pid) break;
        if (waited > timeout_ms) {
            kill(p.pid, SIGKILL);
            waitpid(p.pid, &status, 0);
            break;
        }
        char buf[4096];
        struct pollfd fd = {p.out, POLLIN, 0};
        if (poll(&fd, 1, 20) > 0) {
            ssize_t n = read(p.out, buf, sizeof buf);
            if (n > 0) p.output.append(buf, (size_t)n);
        }
    }
    char buf[4096];
    ssize_t n;
    // The child is reaped by now, but a process it started may still hold the write end; without
    // blocking, the read stops once the pipe is empty.
    fcntl(p.out, F_SETFL, O_NONBLOCK);
    while ((n = read(p.out, buf, sizeof buf)) > 0) p.output.append(buf, (size_t)n);
    std::string e;
    fcntl(p.err, F_SETFL, O_NONBLOCK);
    while ((n = read(p.err, buf, sizeof buf)) > 0) e.append(buf, (size_t)n);
    if (err) *err = e;
    close(p.out);
    close(p.err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Returns standard output and standard error as one text. A command shell ended by a signal sets
// *status to -1, and a failed popen leaves *status untouched.
std::string output_of(const std::string &command, int *status) {
    std::string text;
    FILE *p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return "popen failed";
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    int st = pclose(p);
    *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return text;
}

// Programs started by the tests inherit an empty NUMBRA_HISTORY: one at a
// terminal (a pseudo-terminal, tmux) never reads or writes the history file
// in the user's home. Tests of the history file set their own environment.
static const bool history_file_off = [] { return setenv("NUMBRA_HISTORY", "", 1) == 0; }();

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
