// The progress line of a long command: at a terminal it appears after about
// a second, is redrawn in place and erased before the command's own output,
// so the screen ends up as a piped run prints it; when standard output is
// not a terminal, or input comes from a pipe, nothing of it is written.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "support/e2e_support.h"
#include "support/pty_session.h"

namespace {

const char erase_line[] = "\r\x1b[K";
const char draw_start[] = "\r  FACT: ";
// Factorials at 1075 digits that keep this build busy for about three
// seconds: long enough to show the line, short enough for the suite (the
// sanitizer build is several times slower than the release build). Where
// even 999999 FACT is quick, the line repeats it, up to 13 times in all
// (with room left in the 254 characters of a typed line for a few words
// before it), each result but the last dropped.
struct BusyLine {
    int n = 0;        // the factorial's argument
    int repeats = 0;  // "n FACT DROP" before the last "n FACT"
};

const BusyLine &busy_line() {
    static BusyLine b;
    if (b.n == 0) {
        long start = pty_now_ms();
        RunResult r = run_numbra("1075 PREC 20000 FACT\n");
        long ms = pty_now_ms() - start;
        EXPECT_EQ(r.status, 0);
        ms = ms > 1 ? ms : 1;
        long scaled = 20000L * 3000 / ms;
        b.n = (int)(scaled < 100000 ? 100000 : scaled > 999999 ? 999999 : scaled);
        long one_ms = ms * b.n / 20000;  // about, the process start included
        long more = 3000 / (one_ms > 1 ? one_ms : 1) - 1;
        b.repeats = (int)(more < 0 ? 0 : more > 12 ? 12 : more);
    }
    return b;
}

int busy_factorial() { return busy_line().n; }

std::string long_line() {
    std::string line = "1075 PREC";
    std::string fact = " " + std::to_string(busy_factorial()) + " FACT";
    for (int i = 0; i < busy_line().repeats; i++) line += fact + " DROP";
    return line + fact;
}

// The decimal exponent of n! as scientific notation shows it.
std::string factorial_exponent(int n) {
    return " e" + std::to_string((long)std::floor(std::lgamma(n + 1.0) / std::log(10.0)));
}

// Stops the program for a while once its long command has begun, so that
// more than a second of wall-clock time passes inside the command however
// fast the machine computes the factorial: the line goes by elapsed time.
void hold_stopped(const PtySession &s, int ms) {
    usleep(50 * 1000);
    kill(s.pid, SIGSTOP);
    usleep(ms * 1000);
    kill(s.pid, SIGCONT);
}

class ProgressTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = new_temp_dir();
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        s_.end();
        remove_temp_dir(dir_);
    }
    // 300 columns: the busy lines fit the editor's row whole, so that the
    // terminal shows each echoed as typed.
    void start(const std::string &stdout_path = "") {
        ASSERT_TRUE(
            s_.start(NUMBRA_BINARY, dir_, {"TERM=xterm", "PATH=/usr/bin:/bin", "HOME=" + dir_}, 25, 300, stdout_path));
    }
    std::string dir_;
    PtySession s_;
};

std::string crlf(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The text with every progress draw and every erase taken out; each draw
// must be followed by another draw or by an erase.
std::string without_progress(const std::string &shown) {
    std::string rest;
    size_t at = 0;
    while (at < shown.size()) {
        if (shown.compare(at, sizeof draw_start - 1, draw_start) == 0) {
            size_t end = shown.find("\x1b[K", at);
            EXPECT_NE(end, std::string::npos);
            if (end == std::string::npos) return rest;
            EXPECT_LE(end - at - 1, 79u) << "the line must fit one row";
            at = end + 3;
            bool followed = shown.compare(at, sizeof draw_start - 1, draw_start) == 0 ||
                            shown.compare(at, sizeof erase_line - 1, erase_line) == 0;
            EXPECT_TRUE(followed) << "a draw not replaced or erased before "
                                  << ::testing::PrintToString(shown.substr(at, 20));
        } else if (shown.compare(at, sizeof erase_line - 1, erase_line) == 0) {
            at += sizeof erase_line - 1;
        } else {
            rest += shown[at++];
        }
    }
    return rest;
}

// What a piped run prints for the line, from its echo to the next prompt.
std::string piped_result(const std::string &line) {
    RunResult r = run_numbra(line + "\n");
    std::string echo = "0> " + line + "\n";
    size_t from = r.out.find(echo);
    EXPECT_NE(from, std::string::npos) << r.out;
    if (from == std::string::npos) return "";
    from += echo.size();
    size_t to = r.out.find("> ", from);
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(r.out.find("FACT:"), std::string::npos);
    EXPECT_EQ(r.err, "");
    return r.out.substr(from, to + 2 - from);
}

TEST_F(ProgressTest, LongCommandShowsTheLineAfterASecondAndLeavesAPipedTranscript) {
    start();
    ASSERT_TRUE(s_.wait_for("0> "));
    ASSERT_TRUE(s_.send("2 SQRT\r"));
    ASSERT_TRUE(s_.wait_for("1> "));
    EXPECT_EQ(s_.shown.find("\x1b[K"), std::string::npos) << "a quick command shows no progress";

    ASSERT_TRUE(s_.send("CLST\r"));
    ASSERT_TRUE(s_.wait_for("0> "));
    long sent = pty_now_ms();
    ASSERT_TRUE(s_.send(long_line() + "\r"));
    ASSERT_TRUE(s_.wait_for(long_line() + "\r\n\r"));
    size_t command_output = s_.seen;
    hold_stopped(s_, 1200);
    ASSERT_TRUE(s_.wait_for(draw_start)) << ::testing::PrintToString(s_.shown);
    EXPECT_GE(pty_now_ms() - sent, 950) << "the line came before a second had passed";
    size_t draw = s_.seen - (sizeof draw_start - 1);
    ASSERT_TRUE(s_.wait_for("\x1b[K"));
    std::string first_draw = s_.shown.substr(draw, s_.seen - draw);
    EXPECT_NE(first_draw.find(" of " + std::to_string(busy_factorial()) + " factors, "), std::string::npos)
        << first_draw;
    EXPECT_NE(first_draw.find("  (Ctrl-C stops)\x1b[K"), std::string::npos) << first_draw;
    ASSERT_TRUE(s_.wait_for("1> ", 60000));

    std::string shown = s_.shown.substr(command_output);
    EXPECT_EQ(without_progress(shown), crlf(piped_result(long_line())));

    ASSERT_TRUE(s_.send("QUIT\r"));
    EXPECT_EQ(s_.finish(), 0);
}

TEST_F(ProgressTest, CtrlCErasesTheLineBeforeTheInterruptMessage) {
    start();
    ASSERT_TRUE(s_.wait_for("0> "));
    // One command of several seconds even in the fastest build (the binomial
    // coefficient of a thousand million over half of it at 18 digits), so
    // that the key comes inside it however slowly this test reads the
    // terminal; a stopped command leaves both arguments on the stack.
    const std::string line = "1000000000 500000000 COMB";
    ASSERT_TRUE(s_.send(line + "\r"));
    ASSERT_TRUE(s_.wait_for(line + "\r\n\r"));
    hold_stopped(s_, 1200);
    ASSERT_TRUE(s_.wait_for("\r  COMB"));
    ASSERT_TRUE(s_.wait_for("\x1b[K"));
    // The key is typed while the program is held stopped, so that its
    // SIGINT comes inside the command.
    ASSERT_EQ(kill(s_.pid, SIGSTOP), 0);
    int status = 0;
    ASSERT_EQ(waitpid(s_.pid, &status, WUNTRACED), s_.pid);
    ASSERT_TRUE(WIFSTOPPED(status));
    ASSERT_TRUE(s_.send_now("\x03"));
    usleep(50 * 1000);  // the terminal raises SIGINT, pending while stopped
    ASSERT_EQ(kill(s_.pid, SIGCONT), 0);
    ASSERT_TRUE(s_.wait_for("** Interrupted **\r\n"));
    // Only the terminal's own echo of the key (^C) may stand between the
    // last draw and the erase; the message starts on a cleared row.
    size_t message = s_.seen - std::string("** Interrupted **\r\n").size();
    size_t erase = s_.shown.rfind(erase_line, message);
    ASSERT_NE(erase, std::string::npos);
    EXPECT_EQ(erase + sizeof erase_line - 1, message);
    ASSERT_TRUE(s_.wait_for("     500,000,000.00\r\n2> "));
    ASSERT_TRUE(s_.send("QUIT\r"));
    EXPECT_EQ(s_.finish(), 0);
}

TEST_F(ProgressTest, NothingWhenStandardOutputIsNoTerminal) {
    std::string out_path = dir_ + "/out.txt";
    start(out_path);
    // No raw mode without a terminal on standard output: the lines go
    // through the terminal's own line input. SHOWS ends its listing with a
    // newline, so the long command starts where a line could be drawn.
    ASSERT_TRUE(s_.send_now("1 SHOWS DROP " + long_line() + "\nQUIT\n"));
    EXPECT_EQ(s_.finish(60000), 0);
    std::ifstream in(out_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string out = text.str();
    EXPECT_NE(out.find(factorial_exponent(busy_factorial()) + "\n1> "), std::string::npos) << out.substr(0, 200);
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    EXPECT_EQ(out.find("FACT:"), std::string::npos);
    EXPECT_EQ(s_.shown.find("FACT:"), std::string::npos);
    EXPECT_EQ(s_.shown.find('\x1b'), std::string::npos);
}

}  // namespace
