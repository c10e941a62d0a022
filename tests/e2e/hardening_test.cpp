// The process around the calculator, tried as a hostile user or an unusual
// start would: standard streams closed, record files that are not ours,
// records damaged on disk, a file size limit at start-up, job control,
// signals ignored or fatal, the help viewer's process group and where it is
// looked for, output that cannot be written, Ctrl-C during CLRG. Each test
// runs the real program, piped or on a terminal of its own.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/e2e_support.h"
#include "support/pty_session.h"

namespace {

void write_file(const std::string &path, const std::string &text, mode_t mode = 0644) {
    { std::ofstream(path, std::ios::binary) << text; }
    chmod(path.c_str(), mode);
}

std::string quoted(const std::string &s) { return "'" + s + "'"; }

// Runs a shell command line in dir; its output and exit status.
std::string shell_in(const std::string &dir, const std::string &line, int *status) {
    return output_of("(cd " + quoted(dir) + " && " + line + ")", status);
}

const std::string numbra = quoted(NUMBRA_BINARY);

// A process that is gone, or only a zombie left for its new parent to reap.
bool process_gone(pid_t pid) {
    if (kill(pid, 0) != 0) return errno == ESRCH;
    std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z';
}

// The state letter of a process (R, S, T for stopped, ...).
char process_state(pid_t pid) {
    std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() ? stat[paren + 2] : '?';
}

bool wait_until_stopped(pid_t pid, int timeout_ms = 20000) {
    long deadline = pty_now_ms() + timeout_ms;
    while (process_state(pid) != 'T' && process_state(pid) != 't') {
        if (pty_now_ms() > deadline) return false;
        usleep(1000);
    }
    return true;
}

// Bytes the process has written so far (files and terminal), from /proc.
long long bytes_written(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "wchar:") return value;
    return -1;
}

// Waits until the process has written `more` bytes beyond `from`.
bool wait_for_writes(pid_t pid, long long from, long long more, int timeout_ms = 20000) {
    long deadline = pty_now_ms() + timeout_ms;
    while (bytes_written(pid) < from + more) {
        if (pty_now_ms() > deadline) return false;
        usleep(1000);
    }
    return true;
}

bool wait_for_file(const std::string &path, int timeout_ms = 20000) {
    long deadline = pty_now_ms() + timeout_ms;
    while (!path_exists(path) || read_file(path).empty()) {
        if (pty_now_ms() > deadline) return false;
        usleep(5000);
    }
    usleep(20000);  // the line written into it is complete
    return true;
}

// ---------------------------------------------------------------------------
// Closed standard streams: nothing opened later may take their numbers.

TEST(ClosedStandardStreams, OutputClosedGoesNowhereAndTheRunEndsCleanly) {
    std::string dir = new_temp_dir();
    int status = -1;
    std::string out =
        shell_in(dir, "printf '1 2 -\\n3 4 *\\n' | " + numbra + " >&- 2>err.txt; echo rc=$?; ls", &status);
    EXPECT_EQ(out, "rc=0\nerr.txt\n");
    EXPECT_EQ(read_file(dir + "/err.txt"), "");
    remove_temp_dir(dir);
}

TEST(ClosedStandardStreams, InputClosedIsTheEndOfInput) {
    std::string dir = new_temp_dir();
    int status = -1;
    std::string out = shell_in(dir, numbra + " <&- 2>/dev/null; echo rc=$?; ls", &status);
    EXPECT_EQ(transcript_of(out), "0> \nrc=0\n") << out;
    remove_temp_dir(dir);
}

TEST(ClosedStandardStreams, AllThreeClosed) {
    std::string dir = new_temp_dir();
    int status = -1;
    std::string out = shell_in(dir, numbra + " <&- >&- 2>&-; echo rc=$?; ls", &status);
    EXPECT_EQ(out, "rc=0\n");
    remove_temp_dir(dir);
}

// ---------------------------------------------------------------------------
// Record files that are not ours are refused, touching nothing.

TEST(ForeignRecordFiles, HardLinkIsRefusedAndItsOtherNameKept) {
    for (const char *name : {"STACK.VAR", "REG.VAR"}) {
        std::string dir = new_temp_dir();
        write_file(dir + "/precious.txt", "keep me\n");
        ASSERT_EQ(link((dir + "/precious.txt").c_str(), (dir + "/" + name).c_str()), 0);
        RunningNumbra p = start_numbra(dir);
        std::string err;
        EXPECT_NE(finish_numbra(p, &err), 0) << name;
        EXPECT_NE(err.find(std::string(name) + ": has other hard links; refusing to use it"), std::string::npos) << err;
        EXPECT_EQ(p.output, "");
        EXPECT_EQ(read_file(dir + "/precious.txt"), "keep me\n") << name;
        EXPECT_EQ(read_file(dir + "/" + name), "keep me\n") << name;
        // The other record file, created before the refusal or not, is gone.
        EXPECT_FALSE(path_exists(dir + (std::string(name) == "STACK.VAR" ? "/REG.VAR" : "/STACK.VAR")));
        remove_temp_dir(dir);
    }
}

TEST(ForeignRecordFiles, FifoOrDirectoryIsRefusedWithoutOpeningIt) {
    std::string dir = new_temp_dir();
    ASSERT_EQ(mkfifo((dir + "/STACK.VAR").c_str(), 0600), 0);  // opening it could block
    RunningNumbra p = start_numbra(dir);
    std::string err;
    EXPECT_NE(finish_numbra(p, &err), 0);
    EXPECT_NE(err.find("STACK.VAR: is not a regular file; refusing to use it"), std::string::npos) << err;
    ASSERT_EQ(unlink((dir + "/STACK.VAR").c_str()), 0);
    ASSERT_EQ(mkdir((dir + "/REG.VAR").c_str(), 0700), 0);
    p = start_numbra(dir);
    EXPECT_NE(finish_numbra(p, &err), 0);
    EXPECT_NE(err.find("REG.VAR: is not a regular file; refusing to use it"), std::string::npos) << err;
    EXPECT_FALSE(path_exists(dir + "/STACK.VAR"));
    remove_temp_dir(dir);
}

TEST(ForeignRecordFiles, FileOfAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    std::string dir = new_temp_dir();
    chmod(dir.c_str(), 01777);  // a sticky world-writable directory such as /tmp
    std::string path = dir + "/REG.VAR";
    write_file(path, "theirs", 0666);
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    RunningNumbra p = start_numbra(dir);
    std::string err;
    EXPECT_NE(finish_numbra(p, &err), 0);
    EXPECT_NE(err.find("REG.VAR: belongs to another user; refusing to use it"), std::string::npos) << err;
    EXPECT_EQ(read_file(path), "theirs");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_FALSE(path_exists(dir + "/STACK.VAR"));
    remove_temp_dir(dir);
}

TEST(ForeignRecordFiles, NewFilesAreOnlyOursAndAStaleOneIsReplaced) {
    std::string dir = new_temp_dir();
    write_file(dir + "/STACK.VAR", "left by a crash", 0666);
    struct stat stale;
    ASSERT_EQ(stat((dir + "/STACK.VAR").c_str(), &stale), 0);
    RunningNumbra p = start_numbra(dir);
    send_input(p, "7\n");
    ASSERT_TRUE(wait_for_output(p, "1> "));
    for (const char *name : {"/STACK.VAR", "/REG.VAR"}) {
        struct stat st;
        ASSERT_EQ(stat((dir + name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
        EXPECT_EQ(st.st_nlink, 1u);
    }
    EXPECT_EQ(read_file(dir + "/STACK.VAR").size(), 7u + 1083u);
    EXPECT_EQ(finish_numbra(p), 0);
    EXPECT_FALSE(path_exists(dir + "/STACK.VAR"));
    remove_temp_dir(dir);
}

TEST(ForeignRecordFiles, FailedDeletionAtTheEndIsReported) {
    std::string dir = new_temp_dir();
    RunningNumbra p = start_numbra(dir);
    send_input(p, "7\n");
    ASSERT_TRUE(wait_for_output(p, "1> "));
    // Renamed away meanwhile: the name numbra deletes at the end is gone.
    ASSERT_EQ(rename((dir + "/REG.VAR").c_str(), (dir + "/moved").c_str()), 0);
    std::string err;
    EXPECT_EQ(finish_numbra(p, &err), 1);
    EXPECT_NE(err.find("numbra: cannot delete REG.VAR: No such file or directory"), std::string::npos) << err;
    EXPECT_FALSE(path_exists(dir + "/STACK.VAR"));
    remove_temp_dir(dir);
}

// ---------------------------------------------------------------------------
// A failed header write at start-up leaves nothing behind.

TEST(StartUpFailure, FileSizeLimitLeavesNoRecordFile) {
    std::string dir = new_temp_dir();
    RunningNumbra p = start_numbra(dir, {}, 0);
    std::string err;
    EXPECT_EQ(finish_numbra(p, &err), 1);
    EXPECT_NE(err.find("numbra: STACK.VAR: File too large"), std::string::npos) << err;
    EXPECT_EQ(p.output, "");
    EXPECT_FALSE(path_exists(dir + "/STACK.VAR"));
    EXPECT_FALSE(path_exists(dir + "/REG.VAR"));
    remove_temp_dir(dir);
}

// ---------------------------------------------------------------------------
// Records read from disk are checked before they become numbers.

struct Damage {
    const char *what;
    int offset;  // within the record: 0 exponent, 4 sign, 6 count, 8 the digits
    std::string bytes;
};

TEST(DamagedRecords, LoadAsAnErrorNeverAsANumber) {
    const Damage damages[] = {
        {"a digit byte above 9", 8, std::string(1, '\x3f')},
        {"a later digit above 9", 6, std::string("\x02\x00\x02\xff", 4)},
        {"a count above 1075", 6, std::string("\x34\x08", 2)},
        {"a negative count", 6, std::string("\xff\xff", 2)},
        {"an exponent above 10^9", 0, std::string("\x01\xca\x9a\x3b", 4)},
        {"an exponent below the least", 0, std::string("\x00\x00\x00\x80", 4)},
        {"a sign that is none", 4, std::string("x\0", 2)},
        {"a zero with a sign", 4, std::string("+\0", 2)},
        {"zero digits under a count", 6, std::string("\x02\x00\x00\x00", 4)},
        {"a first digit of 0", 6, std::string("\x02\x00\x00\x05", 4)},
    };
    for (const Damage &d : damages) {
        std::string dir = new_temp_dir();
        RunningNumbra p = start_numbra(dir);
        // Twelve entries: record 1 (the 2) leaves the cache of ten slots for
        // record 11 and is written back; it is damaged on disk then.
        send_input(p, "1 2 3 4 5 6 7 8 9 10 11 12\n");
        ASSERT_TRUE(wait_for_output(p, "12> ")) << d.what;
        std::string stack = dir + "/STACK.VAR";
        int fd = open(stack.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        std::string bytes = d.bytes;
        if (std::string(d.what) == "a zero with a sign") {
            // Make record 1 a zero first (count 0), then give it a sign.
            ASSERT_EQ(pwrite(fd, "\0\0", 2, 7 + 1083 + 6), 2);
        }
        ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), 7 + 1083 + d.offset), (ssize_t)bytes.size());
        close(fd);
        // Ten drops need no load; the top is then the damaged record.
        send_input(p, "DROP DROP DROP DROP DROP DROP DROP DROP DROP DROP\n");
        const std::string damaged = "** Disk error on STACK.VAR: damaged record **\n";
        ASSERT_TRUE(wait_for_output(p, damaged + "2> ")) << d.what << "\n" << p.output;
        // A command on it fails, changes nothing and drops the rest of the line.
        send_input(p, "SQRT 5\n");
        ASSERT_TRUE(wait_for_output(p, "2> SQRT 5\n" + damaged + damaged + "2> ")) << d.what << "\n" << p.output;
        send_input(p, "SWAP\n");
        ASSERT_TRUE(wait_for_output(p, "2> SWAP\n" + damaged + damaged + "2> ")) << d.what << "\n" << p.output;
        // Dropped, it is gone; the entry below is as it was.
        send_input(p, "DROP 2 *\n");
        ASSERT_TRUE(wait_for_output(p, "2> DROP 2 *\n     2.00\n1> ")) << d.what << "\n" << p.output;
        std::string err;
        EXPECT_EQ(finish_numbra(p, &err), 0) << d.what;
        EXPECT_EQ(err, "") << d.what;
        remove_temp_dir(dir);
    }
}

TEST(DamagedRecords, DamagedRegisterIsNotRecalled) {
    std::string dir = new_temp_dir();
    RunningNumbra p = start_numbra(dir);
    // Register 3 holds 5; registers 13 (same cache slot) pushes it to disk.
    send_input(p, "5 3 STO 6 13 STO\n");
    ASSERT_TRUE(wait_for_output(p, "0> 5 3 STO 6 13 STO\n\n0> "));
    int fd = open((dir + "/REG.VAR").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, "\x0c", 1, 7 + 3 * 1083 + 8), 1);  // the digit 5 becomes 12
    close(fd);
    send_input(p, "1 3 RCL\n");
    ASSERT_TRUE(wait_for_output(p, "0> 1 3 RCL\n** Disk error on REG.VAR: damaged record **\n     3.00\n2> "))
        << p.output;
    EXPECT_EQ(finish_numbra(p), 0);
    remove_temp_dir(dir);
}

// ---------------------------------------------------------------------------
// Signals ignored at start-up stay ignored; every other ending signal cleans up.

TEST(Signals, IgnoredAtStartStayIgnored) {
    for (int sig : {SIGHUP, SIGINT, SIGTERM, SIGUSR1}) {
        std::string dir = new_temp_dir();
        signal(sig, SIG_IGN);  // as nohup, or a shell starting a background job, does
        RunningNumbra p = start_numbra(dir);
        signal(sig, SIG_DFL);
        send_input(p, "1 2\n");
        ASSERT_TRUE(wait_for_output(p, "2> ")) << sig;
        ASSERT_EQ(kill(p.pid, sig), 0);
        send_input(p, "+\n");
        EXPECT_TRUE(wait_for_output(p, "     3.00\n1> ")) << sig << " ended the calculator";
        EXPECT_EQ(finish_numbra(p), 0) << sig;
        EXPECT_FALSE(path_exists(dir + "/STACK.VAR"));
        remove_temp_dir(dir);
    }
}

TEST(Signals, EveryEndingSignalDeletesTheFiles) {
    struct rlimit no_core = {0, 0};
    struct rlimit old_core;
    getrlimit(RLIMIT_CORE, &old_core);
    setrlimit(RLIMIT_CORE, &no_core);  // the faults end with their default action
    std::vector<int> sigs = {SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,    SIGTRAP, SIGSYS, SIGPROF,
                             SIGPWR,  SIGIO,   SIGQUIT, SIGXCPU, SIGVTALRM, SIGUSR2, SIGALRM};
#ifdef SIGSTKFLT
    sigs.push_back(SIGSTKFLT);
#endif
    sigs.push_back(SIGRTMIN);
    sigs.push_back(SIGRTMIN + 5);
    sigs.push_back(SIGRTMAX);
    for (int sig : sigs) {
        std::string dir = new_temp_dir();
        RunningNumbra p = start_numbra(dir);
        send_input(p, "1 2 3 5 STO\n");
        ASSERT_TRUE(wait_for_output(p, "2> ")) << sig;
        ASSERT_TRUE(path_exists(dir + "/STACK.VAR"));
        kill(p.pid, sig);
        EXPECT_EQ(finish_numbra(p), 128 + sig) << sig;
        EXPECT_FALSE(path_exists(dir + "/STACK.VAR")) << sig;
        EXPECT_FALSE(path_exists(dir + "/REG.VAR")) << sig;
        remove_temp_dir(dir);
    }
    setrlimit(RLIMIT_CORE, &old_core);
}

// ---------------------------------------------------------------------------
// Output that cannot be written ends the run with an error.

TEST(OutputFailure, FullDiskEndsTheRunWithAnError) {
    std::string dir = new_temp_dir();
    int status = -1;
    std::string out = shell_in(dir, "printf '2 SQRT\\n3\\n' | " + numbra + " >/dev/full; echo rc=$?; ls", &status);
    EXPECT_EQ(out, "numbra: write error on standard output: No space left on device\nrc=1\n");
    remove_temp_dir(dir);
}

TEST(OutputFailure, HelpAndVersionToAFullDisk) {
    for (const char *arg : {"--help", "--version"}) {
        int status = -1;
        std::string out = output_of("(" + numbra + " " + arg + " >/dev/full; echo rc=$?)", &status);
        EXPECT_EQ(out, "numbra: write error on standard output: No space left on device\nrc=1\n") << arg;
    }
}

TEST(OutputFailure, WrongArgumentAfterHelpIsNamed) {
    for (const char *arg : {"--help", "--version"}) {
        RunResult r = run_numbra("", {arg, "foo"});
        EXPECT_EQ(r.status, 2);
        const std::string named = "numbra: unknown argument 'foo'\nTry 'numbra --help'.\n";
        EXPECT_EQ(r.err.substr(0, named.size()), named) << arg;
        EXPECT_NE(r.err.find("Usage: numbra"), std::string::npos) << arg;  // the usage text follows
        EXPECT_EQ(r.out, "");
    }
}

// ---------------------------------------------------------------------------
// On a terminal: job control, fatal signals, the viewer.

class Terminal : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = new_temp_dir(); }
    void TearDown() override {
        if (job_ > 0) kill(job_, SIGKILL);
        s_.end();
        remove_temp_dir(dir_);
    }
    std::vector<std::string> env(const std::string &pager = "") {
        // No history file: the real home stays untouched.
        std::vector<std::string> e = {"TERM=xterm", "PATH=/usr/bin:/bin", "NUMBRA_HISTORY="};
        if (!pager.empty()) e.push_back("PAGER=" + pager);
        return e;
    }
    void start_job(const std::string &pager = "") {
        ASSERT_TRUE(s_.start_job(NUMBRA_BINARY, dir_, env(pager)));
        job_ = s_.job;
        ASSERT_TRUE(s_.wait_for("0> "));
    }
    // The exit status of the job, as its session leader reports it.
    int finish() {
        int status = s_.finish();
        job_ = -1;
        return status;
    }
    std::string shown() { return ::testing::PrintToString(s_.shown); }

    std::string dir_;
    PtySession s_;
    pid_t job_ = -1;
};

TEST_F(Terminal, StopAndContinueGiveTheTerminalBackAndRedrawTheLine) {
    start_job();
    ASSERT_TRUE(s_.send("12"));
    ASSERT_TRUE(s_.wait_for("12"));
    ASSERT_EQ(kill(job_, SIGTSTP), 0);
    ASSERT_TRUE(wait_until_stopped(job_)) << "SIGTSTP did not stop the calculator";
    EXPECT_TRUE(s_.canonical()) << "stopped with the terminal in raw mode";
    ASSERT_EQ(kill(job_, SIGCONT), 0);
    ASSERT_TRUE(s_.wait_for_mode(false)) << "raw mode not taken again";
    EXPECT_TRUE(s_.wait_for("\r0> 12\x1b[K")) << shown();
    ASSERT_TRUE(
        s_.send("\x7f"
                "45\r"));  // Backspace reaches the editor
    EXPECT_TRUE(s_.wait_for("     145.00\r\n1> ")) << shown();
    ASSERT_TRUE(s_.send("QUIT\r"));
    EXPECT_EQ(finish(), 0);
    EXPECT_FALSE(path_exists(dir_ + "/STACK.VAR"));
}

// SIGSTOP cannot be caught: the terminal stays raw while the job is stopped,
// and the shell sets its own normal mode meanwhile. On SIGCONT the editor
// takes raw mode again and draws its line.
TEST_F(Terminal, StopByStopSignalTakesRawModeBackOnContinue) {
    start_job();
    ASSERT_TRUE(s_.send("12"));
    ASSERT_TRUE(s_.wait_for("12"));
    ASSERT_EQ(kill(job_, SIGSTOP), 0);
    ASSERT_TRUE(wait_until_stopped(job_));
    ASSERT_EQ(tcsetattr(s_.slave, TCSANOW, &s_.before), 0);  // as the shell does
    ASSERT_EQ(kill(job_, SIGCONT), 0);
    ASSERT_TRUE(s_.wait_for_mode(false)) << "raw mode not taken again";
    EXPECT_TRUE(s_.wait_for("\r0> 12\x1b[K")) << shown();
    ASSERT_TRUE(
        s_.send("\x7f"
                "45\r"));  // Backspace reaches the editor
    EXPECT_TRUE(s_.wait_for("     145.00\r\n1> ")) << shown();
    ASSERT_TRUE(s_.send("QUIT\r"));
    EXPECT_EQ(finish(), 0);
}

// Without a shell to continue it (numbra leads its own session here, an
// orphaned process group), a stop request does not stop the process: the
// editor keeps its raw mode and its line.
TEST_F(Terminal, StopInAnOrphanedGroupKeepsEditing) {
    ASSERT_TRUE(s_.start(NUMBRA_BINARY, dir_, env()));
    ASSERT_TRUE(s_.wait_for("0> "));
    ASSERT_TRUE(s_.send("12"));
    ASSERT_TRUE(s_.wait_for("12"));
    ASSERT_EQ(kill(s_.pid, SIGTSTP), 0);
    EXPECT_TRUE(s_.wait_for("\r0> 12\x1b[K")) << shown();
    ASSERT_TRUE(s_.send("3\r"));
    EXPECT_TRUE(s_.wait_for("     123.00\r\n1> ")) << shown();
    ASSERT_TRUE(s_.send("QUIT\r"));
    EXPECT_EQ(finish(), 0);
}

TEST_F(Terminal, CtrlZAtThePromptSuspendsTheJob) {
    start_job();
    ASSERT_TRUE(s_.send("3 4"));
    ASSERT_TRUE(s_.wait_for("3 4"));
    ASSERT_TRUE(s_.send("\x02\x1a"));  // Home, then Ctrl-Z
    ASSERT_TRUE(wait_until_stopped(job_)) << "Ctrl-Z did not stop the calculator";
    EXPECT_TRUE(s_.canonical());
    ASSERT_EQ(kill(job_, SIGCONT), 0);
    EXPECT_TRUE(s_.wait_for("\r0> 3 4\x1b[K\b\b\b")) << shown();  // the cursor back at the start
    ASSERT_TRUE(
        s_.send("\x01"
                "1\r"));  // insert mode, 1 before the 3
    EXPECT_TRUE(s_.wait_for("     4.00\r\n2> ")) << shown();
    ASSERT_TRUE(s_.send("+\r"));
    EXPECT_TRUE(s_.wait_for("     17.00\r\n1> ")) << shown();
    ASSERT_TRUE(s_.send("QUIT\r"));
    EXPECT_EQ(finish(), 0);
}

// Started with SIGTSTP ignored (no job control), Ctrl-Z at the prompt does
// nothing, as at the shell: the line and the cursor stay where they are.
TEST_F(Terminal, CtrlZWithoutJobControlDoesNothing) {
    signal(SIGTSTP, SIG_IGN);
    start_job();
    signal(SIGTSTP, SIG_DFL);
    ASSERT_TRUE(s_.send("12"));
    ASSERT_TRUE(s_.wait_for("12"));
    ASSERT_TRUE(
        s_.send("\x1a"
                "3\r"));
    EXPECT_TRUE(s_.wait_for("     123.00\r\n1> ")) << shown();
    EXPECT_NE(s_.shown.find("0> 123\r\n"), std::string::npos) << shown();  // no new row for Ctrl-Z
    ASSERT_TRUE(s_.send("QUIT\r"));
    EXPECT_EQ(finish(), 0);
}

TEST_F(Terminal, FaultWhileTheEditorWaitsRestoresTheTerminal) {
    start_job();
    ASSERT_TRUE(s_.wait_for_mode(false));
    struct rlimit no_core = {0, 0};
    prlimit(job_, RLIMIT_CORE, &no_core, nullptr);
    ASSERT_EQ(kill(job_, SIGSEGV), 0);
    EXPECT_EQ(finish(), 128 + SIGSEGV);
    EXPECT_TRUE(s_.canonical());
    EXPECT_FALSE(path_exists(dir_ + "/STACK.VAR"));
    EXPECT_FALSE(path_exists(dir_ + "/REG.VAR"));
}

TEST_F(Terminal, FatalSignalDuringTheHelpEndsTheWholeViewer) {
    // A PAGER wrapper whose viewer is a program of its own, as a script
    // running less is.
    write_file(dir_ + "/pager.sh",
               "#!/bin/sh\necho $$ > wrapper.pid\n/bin/sh -c 'echo $$ > viewer.pid; exec sleep 300'\n", 0755);
    start_job(dir_ + "/pager.sh");
    ASSERT_TRUE(s_.send("\x1bOP"));  // F1
    ASSERT_TRUE(wait_for_file(dir_ + "/viewer.pid"));
    pid_t viewer = std::stoi(read_file(dir_ + "/viewer.pid"));
    pid_t wrapper = std::stoi(read_file(dir_ + "/wrapper.pid"));
    EXPECT_EQ(getpgid(viewer), wrapper) << "the viewer runs in a process group of its own";
    EXPECT_EQ(tcgetpgrp(s_.master), wrapper) << "the viewer has the terminal";
    ASSERT_EQ(kill(job_, SIGTERM), 0);
    EXPECT_EQ(finish(), 128 + SIGTERM);
    long deadline = pty_now_ms() + 20000;
    while (!process_gone(viewer) && pty_now_ms() < deadline) usleep(5000);
    EXPECT_TRUE(process_gone(viewer)) << "the viewer outlived the calculator";
    if (!process_gone(viewer)) kill(viewer, SIGKILL);
    EXPECT_TRUE(s_.canonical());
    EXPECT_FALSE(path_exists(dir_ + "/STACK.VAR"));
}

// Ctrl-Z in the viewer stops the calculator with it, as one job; after the
// calculator is continued the viewer goes on, and then the editor.
TEST_F(Terminal, ViewerStoppedStopsTheCalculatorToo) {
    write_file(dir_ + "/pager.sh", "#!/bin/sh\nkill -TSTP $$\necho on > viewer-done\n", 0755);
    start_job(dir_ + "/pager.sh");
    ASSERT_TRUE(s_.send("8"));
    ASSERT_TRUE(s_.send("\x1bOP"));  // F1
    ASSERT_TRUE(wait_until_stopped(job_)) << "the calculator did not stop with its viewer";
    EXPECT_FALSE(path_exists(dir_ + "/viewer-done"));
    ASSERT_EQ(kill(job_, SIGCONT), 0);
    ASSERT_TRUE(wait_for_file(dir_ + "/viewer-done"));
    // The shell wrote on the screen meanwhile: the line is drawn again, clear below.
    EXPECT_TRUE(s_.wait_for("\r\x1b[J\r0> 8\x1b[K")) << shown();
    ASSERT_TRUE(s_.send("9\r"));  // raw keys again, the line kept
    EXPECT_TRUE(s_.wait_for("     89.00\r\n1> ")) << shown();
    ASSERT_TRUE(s_.send("QUIT\r"));
    EXPECT_EQ(finish(), 0);
}

TEST_F(Terminal, ListInTheCurrentDirectoryIsNeverRun) {
    write_file(dir_ + "/list", "#!/bin/sh\ntouch list-ran\n", 0755);
    write_file(dir_ + "/pager.sh", "#!/bin/sh\necho \"$@\" > pager-ran\n", 0755);
    start_job(dir_ + "/pager.sh");
    ASSERT_TRUE(s_.send("\x1bOP"));  // F1
    ASSERT_TRUE(wait_for_file(dir_ + "/pager-ran"));
    ASSERT_TRUE(s_.wait_for_mode(false));
    EXPECT_FALSE(path_exists(dir_ + "/list-ran"));
    ASSERT_TRUE(s_.send("QUIT\r"));
    EXPECT_EQ(finish(), 0);
}

// Ctrl-C during a long CLRG: the clearing is done, then the request is
// honoured as after any other command. Held stopped for more than the
// second after which a long command shows its progress, CLRG shows it.
TEST_F(Terminal, CtrlCDuringClrgIsHonouredAfterIt) {
    start_job();
    ASSERT_TRUE(s_.send("1 200000 STO 9 5 STO\r"));
    ASSERT_TRUE(s_.wait_for("\r\n0> "));
    ASSERT_TRUE(s_.wait_for_mode(false));
    long long before = bytes_written(job_);
    ASSERT_GE(before, 0);
    ASSERT_TRUE(s_.send("CLRG 7\r"));
    // The clearing has begun (its records are being written), so its
    // progress clock runs; the editor's echo is only a few bytes.
    ASSERT_TRUE(wait_for_writes(job_, before, 1 << 20)) << "CLRG wrote nothing";
    // Held stopped while the key is typed, so the SIGINT arrives inside CLRG.
    ASSERT_EQ(kill(job_, SIGSTOP), 0);
    ASSERT_TRUE(wait_until_stopped(job_));
    ASSERT_TRUE(s_.canonical()) << "CLRG ended before Ctrl-C";
    ASSERT_TRUE(s_.send_now("\x03"));
    usleep(1500 * 1000);  // SIGINT is pending; the command's first second passes
    ASSERT_EQ(kill(job_, SIGCONT), 0);
    EXPECT_TRUE(s_.wait_for("\r  CLRG: ")) << shown();
    EXPECT_TRUE(s_.wait_for(" of 200001 registers")) << shown();
    EXPECT_TRUE(s_.wait_for("\r\x1b[K** Interrupted **\r\n\r\n0> ")) << shown();  // 7 not pushed
    ASSERT_TRUE(s_.send("5 RCL 200000 RCL +\r"));
    EXPECT_TRUE(s_.wait_for("     0.00\r\n1> ")) << shown();  // every register cleared
    ASSERT_TRUE(s_.send("QUIT\r"));
    EXPECT_EQ(finish(), 0);
}

}  // namespace
