// Ctrl-C at a real terminal: typed while a command runs (the terminal is in
// its normal mode then and raises SIGINT), it stops the command with
// "** Interrupted **", leaves the stack as it was before the command and
// brings the prompt back; typed at the line editor's prompt it is an ignored
// key. Every wait has a deadline, so a command that cannot be stopped fails
// the test instead of hanging it.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/e2e_support.h"
#include "support/pty_session.h"

namespace {

class CtrlC : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = new_temp_dir();
        ASSERT_FALSE(dir_.empty());
        ASSERT_TRUE(s_.start(NUMBRA_BINARY, dir_, {"TERM=xterm", "PATH=/usr/bin:/bin", "NUMBRA_HISTORY="}));
        ASSERT_TRUE(wait_for("0> "));
    }

    void TearDown() override {
        s_.end();
        remove_temp_dir(dir_);
    }

    // Reads until text appears after the previous match, or the deadline.
    bool wait_for(const std::string &text, int timeout_ms = 10000) { return s_.wait_for(text, timeout_ms); }

    // Waits until the terminal is in the given mode: raw while the editor
    // reads keys, normal while a command runs.
    bool wait_for_mode(bool normal, int timeout_ms = 10000) { return s_.wait_for_mode(normal, timeout_ms); }

    void send(const std::string &bytes) { ASSERT_TRUE(s_.send_now(bytes)); }

    // Types a line that starts a long command, and Ctrl-C while it runs.
    // The program is held stopped while the key is typed, so the SIGINT
    // arrives inside the command however fast the command is. The terminal
    // is back in its normal mode before the line's first word runs, and a
    // number pushed may give way to Ctrl-C too: the key waits until
    // running() says the long command has begun (or a moment has passed).
    void interrupt_line(const std::string &line, bool (*running)(const std::string &dir) = nullptr) {
        ASSERT_TRUE(wait_for_mode(false));
        send(line + "\r");
        ASSERT_TRUE(wait_for_mode(true)) << "the command ended before Ctrl-C";
        for (long deadline = pty_now_ms() + 100; pty_now_ms() < deadline;) {
            if (running && running(dir_)) break;
            usleep(1000);
        }
        ASSERT_EQ(kill(s_.pid, SIGSTOP), 0);
        int status = 0;
        ASSERT_EQ(waitpid(s_.pid, &status, WUNTRACED), s_.pid);
        ASSERT_TRUE(WIFSTOPPED(status)) << "the command ended before Ctrl-C";
        send("\x03");
        usleep(50 * 1000);  // the terminal raises SIGINT, pending while stopped
        ASSERT_EQ(kill(s_.pid, SIGCONT), 0);
    }

    int quit() {
        EXPECT_TRUE(wait_for_mode(false));
        send("QUIT\r");
        return s_.finish(10000);
    }

    std::string dir_;
    PtySession s_;
};

TEST_F(CtrlC, StopsTheFactorialAndKeepsItsArgument) {
    send("7\r");
    ASSERT_TRUE(wait_for("     7.00\r\n1> "));
    // 999999 FACT at 1075 digits takes well under the moment interrupt_line
    // waits, so the line repeats it: whichever FACT the key stops holds 7 and
    // 999999 beneath it, and the rest of the line (the last 3 too) is dropped.
    std::string line = "1075 PREC";
    for (int i = 0; i < 13; i++) line += " 999999 FACT DROP";
    interrupt_line(line + " 999999 FACT 3");
    // 7 and 999999 are as they were.
    EXPECT_TRUE(wait_for("** Interrupted **\r\n     999,999.00\r\n2> ")) << ::testing::PrintToString(s_.shown);
    ASSERT_TRUE(wait_for_mode(false));
    send("DROP 2*\r");
    EXPECT_TRUE(wait_for("     14.00\r\n1> ")) << ::testing::PrintToString(s_.shown);
    EXPECT_EQ(quit(), 0);
}

TEST_F(CtrlC, StopsTheGrowthOfTheRegisterFile) {
    // Register 1900000 lies almost 2 GB into REG.VAR.
    interrupt_line("5 1900000 RCL", [](const std::string &dir) {
        struct stat st;
        return stat((dir + "/REG.VAR").c_str(), &st) == 0 && st.st_size > 7;  // growing
    });
    EXPECT_TRUE(wait_for("** Interrupted **\r\n     1,900,000.00\r\n2> ")) << ::testing::PrintToString(s_.shown);
    struct stat st;
    ASSERT_EQ(stat((dir_ + "/REG.VAR").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 7);  // cut back to its header
    ASSERT_TRUE(wait_for_mode(false));
    send("DROP 3 RCL\r");
    EXPECT_TRUE(wait_for("     0.00\r\n2> ")) << ::testing::PrintToString(s_.shown);
    EXPECT_EQ(quit(), 0);
}

TEST_F(CtrlC, IsAnIgnoredKeyAtThePrompt) {
    ASSERT_TRUE(wait_for_mode(false));
    send(
        "5\x03"
        "6\r");
    EXPECT_TRUE(wait_for("     56.00\r\n1> ")) << ::testing::PrintToString(s_.shown);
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
    // A binomial coefficient of many seconds: the line is still running
    // when the signal comes, and must not run to its end.
    send_input(p, "7 1075 PREC 1000000000 500000000 COMB\n");
    usleep(200 * 1000);
    ASSERT_TRUE(path_exists(dir + "/STACK.VAR"));
    kill(p.pid, SIGINT);
    EXPECT_EQ(finish_numbra(p, nullptr, 2000), 128 + SIGINT);
    EXPECT_FALSE(path_exists(dir + "/STACK.VAR"));
    EXPECT_FALSE(path_exists(dir + "/REG.VAR"));
    remove_temp_dir(dir);
}

}  // namespace
