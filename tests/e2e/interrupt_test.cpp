// Ctrl-C at a real terminal: typed while a command runs (the terminal is in
// its normal mode then and raises SIGINT), it stops the command with
// "** Interrupted **", leaves the stack as it was before the command and
// brings the prompt back; typed at the line editor's prompt it is an ignored
// key. Every wait has a deadline, so a command that cannot be stopped fails
// the test instead of hanging it.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

#include "support/e2e_support.h"

namespace {

long now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

class CtrlC : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = new_temp_dir();
        ASSERT_FALSE(dir_.empty());
        struct winsize size = {25, 80, 0, 0};
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            close(master_);
            if (login_tty(dup(slave_)) != 0 || chdir(dir_.c_str()) != 0) _exit(126);
            char term[] = "TERM=xterm", path[] = "PATH=/usr/bin:/bin", history[] = "NUMBRA_HISTORY=";
            char *envp[] = {term, path, history, nullptr};
            char *argv[] = {(char *)NUMBRA_BINARY, nullptr};
            execve(NUMBRA_BINARY, argv, envp);
            _exit(127);
        }
        ASSERT_TRUE(wait_for("0> "));
    }

    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
        remove_temp_dir(dir_);
    }

    bool read_some(int timeout_ms) {
        struct pollfd p = {master_, POLLIN, 0};
        int ready = poll(&p, 1, timeout_ms);
        if (ready < 0 && errno == EINTR) return true;
        if (ready <= 0) return false;
        char buf[4096];
        ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return false;
        out_.append(buf, (size_t)n);
        return true;
    }

    // Reads until text appears after the previous match, or the deadline.
    bool wait_for(const std::string &text, int timeout_ms = 10000) {
        long deadline = now_ms() + timeout_ms;
        for (;;) {
            size_t at = out_.find(text, seen_);
            if (at != std::string::npos) {
                seen_ = at + text.size();
                return true;
            }
            long left = deadline - now_ms();
            if (left <= 0 || !read_some((int)left)) return false;
        }
    }

    bool canonical() {
        struct termios t = {};
        return tcgetattr(slave_, &t) == 0 && (t.c_lflag & ICANON);
    }

    // Waits until the terminal is in the given mode: raw while the editor
    // reads keys, normal while a command runs.
    bool wait_for_mode(bool normal, int timeout_ms = 10000) {
        long deadline = now_ms() + timeout_ms;
        while (canonical() != normal) {
            if (now_ms() > deadline) return false;
            usleep(1000);
        }
        return true;
    }

    void send(const std::string &bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), (ssize_t)bytes.size());
    }

    // Types a line that starts a long command, and Ctrl-C while it runs.
    // The program is held stopped while the key is typed, so the SIGINT
    // arrives inside the command however fast the command is.
    void interrupt_line(const std::string &line) {
        ASSERT_TRUE(wait_for_mode(false));
        send(line + "\r");
        ASSERT_TRUE(wait_for_mode(true)) << "the command ended before Ctrl-C";
        ASSERT_EQ(kill(pid_, SIGSTOP), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid_, &status, WUNTRACED), pid_);
        ASSERT_TRUE(WIFSTOPPED(status)) << "the command ended before Ctrl-C";
        send("\x03");
        usleep(50 * 1000);  // the terminal raises SIGINT, pending while stopped
        ASSERT_EQ(kill(pid_, SIGCONT), 0);
    }

    int quit() {
        EXPECT_TRUE(wait_for_mode(false));
        send("QUIT\r");
        long deadline = now_ms() + 10000;
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) != pid_) {
            if (now_ms() > deadline) return -1;
            read_some(20);
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string dir_;
    int master_ = -1, slave_ = -1;
    pid_t pid_ = -1;
    std::string out_;
    size_t seen_ = 0;
};

TEST_F(CtrlC, StopsTheFactorialAndKeepsItsArgument) {
    send("7\r");
    ASSERT_TRUE(wait_for("     7.00\r\n1> "));
    interrupt_line("1075 PREC 999999 FACT 3");
    // The rest of the line (3) is dropped; 7 and 999999 are as they were.
    EXPECT_TRUE(wait_for("** Interrupted **\r\n     999,999.00\r\n2> ")) << ::testing::PrintToString(out_);
    ASSERT_TRUE(wait_for_mode(false));
    send("DROP 2*\r");
    EXPECT_TRUE(wait_for("     14.00\r\n1> ")) << ::testing::PrintToString(out_);
    EXPECT_EQ(quit(), 0);
}

TEST_F(CtrlC, StopsTheGrowthOfTheRegisterFile) {
    // Register 1900000 lies almost 2 GB into REG.VAR.
    interrupt_line("5 1900000 RCL");
    EXPECT_TRUE(wait_for("** Interrupted **\r\n     1,900,000.00\r\n2> ")) << ::testing::PrintToString(out_);
    struct stat st;
    ASSERT_EQ(stat((dir_ + "/REG.VAR").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 7);  // cut back to its header
    ASSERT_TRUE(wait_for_mode(false));
    send("DROP 3 RCL\r");
    EXPECT_TRUE(wait_for("     0.00\r\n2> ")) << ::testing::PrintToString(out_);
    EXPECT_EQ(quit(), 0);
}

TEST_F(CtrlC, IsAnIgnoredKeyAtThePrompt) {
    ASSERT_TRUE(wait_for_mode(false));
    send("5\x03" "6\r");
    EXPECT_TRUE(wait_for("     56.00\r\n1> ")) << ::testing::PrintToString(out_);
    EXPECT_EQ(quit(), 0);
}

}  // namespace

namespace {

// With piped input there is no one to type the next line: SIGINT ends the
// program at once, also in the middle of a long command, and the record
// files are deleted as at QUIT.
TEST(PipedInterrupt, EndsTheProgramDuringALongCommand) {
    std::string dir = new_temp_dir();
    RunningNumbra p = start_numbra(dir);
    ASSERT_TRUE(wait_for_output(p, "0> "));
    // Five factorials of a second or more each: the line is still running
    // when the signal comes, and must not run to its end.
    std::string line = "7 1075 PREC";
    for (int i = 0; i < 5; i++) line += " 999999 FACT DROP";
    send_input(p, line + "\n");
    usleep(200 * 1000);
    ASSERT_TRUE(path_exists(dir + "/STACK.VAR"));
    kill(p.pid, SIGINT);
    EXPECT_EQ(finish_numbra(p, nullptr, 2000), 128 + SIGINT);
    EXPECT_FALSE(path_exists(dir + "/STACK.VAR"));
    EXPECT_FALSE(path_exists(dir + "/REG.VAR"));
    remove_temp_dir(dir);
}

}  // namespace
