// numbra at a real terminal: the program runs on a pseudo-terminal, keys are
// sent as the byte sequences an xterm sends, and the checks are on what the
// calculator then runs and shows, on the help viewer it starts, and on the
// terminal settings it leaves behind. Every wait has a deadline, and a
// calculator still running at the end of a test is killed.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "support/e2e_support.h"
#include "support/editor_keys.h"
#include "support/pty_session.h"
#include "support/tmux_session.h"

namespace {

const char up[] = "\x1b[A", down[] = "\x1b[B", left[] = "\x1b[D", home[] = "\x1b[H";
const char insert[] = "\x1b[2~", f1[] = "\x1bOP";

long now_ms() { return pty_now_ms(); }

void write_file(const std::string &path, const std::string &text, mode_t mode) {
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
}

class PtyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = new_temp_dir();
        ASSERT_FALSE(dir_.empty());
        mkdir((dir_ + "/bin").c_str(), 0755);
        env_ = {"TERM=xterm", "PATH=" + dir_ + "/bin:/usr/bin:/bin", "HOME=" + dir_};
    }

    void TearDown() override {
        s_.end();
        remove_temp_dir(dir_);
    }

    // Starts the calculator (binary_) on a new pseudo-terminal, 80 x 25 unless told.
    void start(int cols = 80, int rows = 25) {
        ASSERT_TRUE(s_.start(binary_, dir_, env_, rows, cols));
        ASSERT_TRUE(wait_for("0> "));
    }

    // Reads output until text appears after the last match or the deadline passes.
    bool wait_for(const std::string &text, int timeout_ms = 10000) { return s_.wait_for(text, timeout_ms); }

    // Everything shown from the last match on, read for a moment.
    std::string drain(int ms = 200) { return s_.drain(ms); }

    // Sends keys once the calculator reads them raw, so that no key is taken
    // by the terminal's line editing (Ctrl-R reprints there).
    void send(const std::string &bytes) {
        if (!plain_lines_) {
            EXPECT_TRUE(s_.wait_for_mode(false, 10000)) << "raw mode never came";
        }
        ASSERT_TRUE(s_.send_now(bytes));
    }

    // Sends a line and waits for the prompt after it; the top of the stack
    // shown just before that prompt must be top.
    void line_gives(const std::string &keys, const std::string &top, int depth) {
        send(keys);
        std::string expected = "    " + top + "\r\n" + std::to_string(depth) + "> ";
        EXPECT_TRUE(wait_for(expected)) << "keys " << ::testing::PrintToString(keys) << " output "
                                        << ::testing::PrintToString(s_.shown);
    }

    // Waits for the end of the calculator; its exit status, or -1 after a kill.
    int finish(int timeout_ms = 10000) { return s_.finish(timeout_ms); }

    struct termios settings() {
        struct termios t = {};
        EXPECT_EQ(tcgetattr(s_.slave, &t), 0);
        return t;
    }

    void expect_settings_as_before() {
        struct termios after = settings();
        const struct termios &before = s_.before;
        EXPECT_EQ(after.c_iflag, before.c_iflag);
        EXPECT_EQ(after.c_oflag, before.c_oflag);
        EXPECT_EQ(after.c_cflag, before.c_cflag);
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc), 0);
        EXPECT_EQ(cfgetispeed(&after), cfgetispeed(&before));
        EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    }

    void quit() {
        send("QUIT\r");
        EXPECT_EQ(finish(), 0);
        EXPECT_FALSE(path_exists(dir_ + "/STACK.VAR"));
    }

    // A copy of the program in dir_/prog, alone or with a help file beside it.
    void use_program_copy(bool with_help_file) {
        mkdir((dir_ + "/prog").c_str(), 0755);
        binary_ = dir_ + "/prog/numbra";
        write_file(binary_, read_file(NUMBRA_BINARY), 0755);
        if (with_help_file) write_file(dir_ + "/prog/numbra.hlp", "help text\n", 0644);
        write_file(dir_ + "/bin/list",
                   "#!/bin/sh\nprintf '%s\\n' \"$1\" > \"" + dir_ + "/list.log\"\nprintf 'VIEWER SCREEN\\n'\n", 0755);
    }

    std::string binary_ = NUMBRA_BINARY;
    std::string dir_;
    std::vector<std::string> env_;
    PtySession s_;
    bool plain_lines_ = false;  // the terminal is expected to stay in its normal mode
};

TEST_F(PtyTest, OverwriteAtStartInsertAfterInsertKey) {
    start();
    line_gives(std::string("123") + home + "9\r", " 923.00", 1);
    line_gives(std::string(insert) +
                   "123\x1bOH"
                   "9\r",
               " 9,123.00", 2);
    // Insert mode shows a block cursor; the terminal's own shape comes back at the end.
    EXPECT_NE(s_.shown.find("\x1b[1 q"), std::string::npos);
    // Ctrl-A goes back to overwrite mode, Ctrl-B to the start of the line.
    line_gives(std::string("\x01") +
                   "45\x02"
                   "6\r",
               " 65.00", 3);
    EXPECT_NE(s_.shown.find("\x1b[3 q"), std::string::npos);
    quit();
    EXPECT_EQ(s_.shown.substr(s_.shown.size() - 5), "\x1b[0 q");
    expect_settings_as_before();
}

TEST_F(PtyTest, RawModeOnlyWhileWaitingForKeys) {
    start();
    // The prompt is written just before the editor sets raw mode.
    ASSERT_TRUE(s_.wait_for_mode(false, 10000));
    struct termios editing = settings();
    EXPECT_EQ(editing.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(editing.c_iflag & (IXON | ICRNL), 0u);
    quit();
    expect_settings_as_before();
    // No cursor shape was set, so none is restored.
    EXPECT_EQ(s_.shown.find("\x1b[0 q"), std::string::npos);
}

TEST_F(PtyTest, HistoryWalk) {
    start();
    line_gives("1\r", " 1.00", 1);
    line_gives("2\r", " 2.00", 2);
    line_gives("3\r", " 3.00", 3);
    line_gives(std::string(up) + up + "\r", " 2.00", 4);
    // Newest first: 2, 3, 2, 1, then the empty end; Down goes back to 1.
    std::string keys;
    for (int i = 0; i < 6; i++) keys += up;
    line_gives(keys + down + "\r", " 1.00", 5);
    // A typed line is lost on Up even where there is nowhere to go.
    line_gives(std::string("77") + down + "4\r", " 4.00", 6);
    quit();
}

TEST_F(PtyTest, CtrlRRepeatsTheLastLine) {
    start();
    send("\x12");  // empty history: nothing happens, editing goes on
    line_gives("2 3 +\r", " 5.00", 1);
    line_gives("\x12", " 5.00", 2);
    line_gives("+\r", " 10.00", 1);
    quit();
}

TEST_F(PtyTest, EscAndOtherEditingKeys) {
    start();
    // A lone ESC: with nothing after it, it is the Esc key and wipes the line.
    send("77\x1b");
    ASSERT_TRUE(wait_for("77\b \b\b \b"));
    line_gives("8\r", " 8.00", 1);
    line_gives(
        "9\x18"
        "3\r",
        " 3.00", 2);
    line_gives(
        "45\x7f"
        "6\r",
        " 46.00", 3);
    line_gives(
        "45\x08"
        "7\r",
        " 47.00", 4);
    // An unknown sequence is skipped whole, never typed.
    line_gives("1\x1b[15~\x1b[1;5C2\r", " 12.00", 5);
    line_gives(std::string("12") + left + left + "\x1b[3~\r", " 2.00", 6);
    quit();
    expect_settings_as_before();
}

TEST_F(PtyTest, F1RunsTheViewerAndEditingGoesOn) {
    write_file(dir_ + "/numbra.hlp", "help text\n", 0644);
    write_file(dir_ + "/bin/list",
               "#!/bin/sh\n"
               "printf '%s\\n' \"$#\" \"$1\" > \"" +
                   dir_ +
                   "/list.log\"\n"
                   "stty -a >> \"" +
                   dir_ +
                   "/list.log\"\n"
                   "printf 'VIEWER SCREEN\\n'\n",
               0755);
    start();
    send(std::string("12") + left + f1);
    ASSERT_TRUE(wait_for("VIEWER SCREEN"));
    ASSERT_TRUE(
        wait_for("\x1b[?1049l\x1b"
                 "8"));
    // The half-typed line and its cursor position are kept: 3 overwrites the 2.
    line_gives("3\r", " 13.00", 1);
    std::string log = read_file(dir_ + "/list.log");
    EXPECT_EQ(log.substr(0, log.find('\n', 2) + 1), "1\nnumbra.hlp\n");
    // The viewer had the terminal in its normal mode.
    EXPECT_NE(log.find(" icanon"), std::string::npos) << log;
    EXPECT_NE(log.find(" echo "), std::string::npos) << log;
    // The screen and the cursor were saved before the viewer and given back after it.
    size_t saved = s_.shown.find(
        "\x1b"
        "7\x1b[?1049h");
    size_t shown = s_.shown.find("VIEWER SCREEN");
    size_t back = s_.shown.find(
        "\x1b[?1049l\x1b"
        "8");
    EXPECT_LT(saved, shown);
    EXPECT_LT(shown, back);
    EXPECT_NE(back, std::string::npos);
    quit();
    expect_settings_as_before();
}

// F1 on a command name: less (here a stand-in noting its arguments) is
// told to start at the command's entry; elsewhere it gets the file alone.
TEST_F(PtyTest, F1OnACommandNameStartsLessAtItsEntry) {
    write_file(dir_ + "/numbra.hlp", "help text\n", 0644);
    write_file(dir_ + "/bin/less",
               "#!/bin/sh\n"
               "printf '%s|' \"$@\" >> \"" +
                   dir_ +
                   "/less.log\"\n"
                   "printf '\\n' >> \"" +
                   dir_ +
                   "/less.log\"\n"
                   "printf 'VIEWER SCREEN\\n'\n",
               0755);
    start();
    struct {
        const char *keys;
        const char *arguments;
    } cases[] = {
        {"2 sqrt", "+/^  SQRT  |numbra.hlp|"},                       // just after the name
        {"<Home><Right><Right><Right>", "+/^  SQRT  |numbra.hlp|"},  // on it
        {"<End> ", "+/^  SQRT  |numbra.hlp|"},                       // after the blank that follows
        {"<Home>", "numbra.hlp|"},                                   // on the number: no command
        {"<^X>2 3+", "+/^  [+]  |numbra.hlp|"},                      // an operator
        {"<^X>dr<Tab>", "+/^  DROP  |numbra.hlp|"},                  // after a completion
    };
    std::string expected;
    for (const auto &c : cases) {
        std::string keys;
        for (const std::string &token : key_tokens(c.keys)) keys += xterm_bytes(token);
        send(keys + f1);
        ASSERT_TRUE(wait_for("VIEWER SCREEN")) << c.keys;
        ASSERT_TRUE(
            wait_for("\x1b[?1049l\x1b"
                     "8"))
            << c.keys;
        expected += std::string(c.arguments) + "\n";
        EXPECT_EQ(read_file(dir_ + "/less.log"), expected) << c.keys;
    }
    // The line was kept through it all: DROP with an empty stack does nothing.
    line_gives("5\r", " 5.00", 1);
    quit();
}

// Tab at the terminal completes; a tab in piped input stays a separator.
TEST_F(PtyTest, TabCompletesACommandName) {
    start();
    send("5 fa\t");
    ASSERT_TRUE(wait_for("5 fact "));
    line_gives("\r", " 120.00", 1);
    send("12 sq\t\t");                                           // SQR and SQRT: extended, then listed under the line
    ASSERT_TRUE(wait_for("SQR   SQRT\r\r\n\r1> 12 sqr\x1b[K"));  // the terminal adds a CR to each LF
    line_gives("\r", " 144.00", 2);
    quit();
    RunResult piped = run_numbra("5\tfa\n2\t3+\n");
    EXPECT_NE(piped.out.find("1> 2\t3+\n     5.00\n2> "), std::string::npos) << piped.out;
}

// QUIT and EXIT are words of the command loop, not of the command table:
// Tab completes them and F1 finds their entries all the same.
TEST_F(PtyTest, TabAndF1KnowTheWordsThatLeave) {
    write_file(dir_ + "/numbra.hlp", "help text\n", 0644);
    write_file(dir_ + "/bin/less",
               "#!/bin/sh\nprintf '%s|' \"$@\" >> \"" + dir_ + "/less.log\"\nprintf 'VIEWER SCREEN\\n'\n", 0755);
    start();
    send(std::string("exi\t") + f1);
    ASSERT_TRUE(wait_for("VIEWER SCREEN"));
    ASSERT_TRUE(
        wait_for("\x1b[?1049l\x1b"
                 "8"));
    EXPECT_EQ(read_file(dir_ + "/less.log"), "+/^  EXIT  |numbra.hlp|");
    send("\x18Qu\t");
    ASSERT_TRUE(wait_for("Quit ")) << ::testing::PrintToString(s_.shown);
    send("\r");
    EXPECT_EQ(finish(), 0);
}

TEST_F(PtyTest, F1WithoutAnyViewerShowsNothing) {
    env_[1] = "PATH=" + dir_ + "/bin";  // no list, less or more there
    start();
    send(std::string("5") + f1);
    line_gives("6\r", " 56.00", 1);
    EXPECT_EQ(s_.shown.find("\x1b[?1049h"), std::string::npos);
    quit();
}

// Run from another directory, a program whose build put numbra.hlp beside it
// finds the help file there.
TEST_F(PtyTest, F1FindsTheHelpFileBesideTheProgram) {
    use_program_copy(true);
    start();
    send(std::string("12") + left + f1);
    ASSERT_TRUE(wait_for("VIEWER SCREEN"));
    ASSERT_TRUE(
        wait_for("\x1b[?1049l\x1b"
                 "8"));
    line_gives("3\r", " 13.00", 1);
    EXPECT_EQ(read_file(dir_ + "/list.log"), dir_ + "/prog/numbra.hlp\n");
    quit();
}

// With no help file anywhere, F1 says so on a line above the line being
// edited, starts no viewer, and the line and its cursor are as they were.
TEST_F(PtyTest, F1WithoutAHelpFileSaysSoAndEditingGoesOn) {
    struct stat st;
    if (stat(NUMBRA_DATADIR "/numbra.hlp", &st) == 0) GTEST_SKIP() << "numbra is installed here";
    use_program_copy(false);
    start();
    send(std::string("12") + left + f1);
    ASSERT_TRUE(wait_for("** Help file numbra.hlp not found **"));
    line_gives("3\r", " 13.00", 1);
    EXPECT_FALSE(path_exists(dir_ + "/list.log"));
    EXPECT_EQ(s_.shown.find("\x1b[?1049h"), std::string::npos);
    quit();
}

TEST_F(PtyTest, ClsClearsTheScreen) {
    start();
    line_gives("1 CLS\r", " 1.00", 1);
    size_t clear = s_.shown.find("\x1b[H\x1b[2J");
    ASSERT_NE(clear, std::string::npos);
    EXPECT_EQ(s_.shown.substr(clear), "\x1b[H\x1b[2J     1.00\r\n1> ");
    quit();
}

TEST_F(PtyTest, SignalWhileEditingRestoresTheTerminal) {
    start();
    send(insert);
    ASSERT_TRUE(wait_for("\x1b[1 q"));
    kill(s_.pid, SIGTERM);
    EXPECT_EQ(finish(), 128 + SIGTERM);
    expect_settings_as_before();
    EXPECT_EQ(s_.shown.substr(s_.shown.size() - 5), "\x1b[0 q");
    EXPECT_FALSE(path_exists(dir_ + "/STACK.VAR"));
}

TEST_F(PtyTest, LineFeedTypedAheadIsEnter) {
    start();
    // Sent at once: the second line arrives while the first one runs, with
    // the terminal in its normal mode, which turns the CR into a LF.
    send("2 3+\r4*\r");
    ASSERT_TRUE(wait_for("     20.00\r\n1> "));
    line_gives("1\n", " 1.00", 2);
    quit();
}

TEST_F(PtyTest, HangupEndsLikeQuit) {
    start();
    send("4");
    close(s_.master);
    s_.master = -1;
    int status = finish();
    EXPECT_TRUE(status == 0 || status == 128 + SIGHUP) << status;
    EXPECT_FALSE(path_exists(dir_ + "/STACK.VAR"));
}

TEST_F(PtyTest, DumbTerminalGetsPlainLines) {
    env_[0] = "TERM=dumb";
    plain_lines_ = true;
    start();
    EXPECT_NE(settings().c_lflag & ICANON, 0u);
    send("2 3+\r");
    ASSERT_TRUE(wait_for("     5.00\r\n1> "));
    // The terminal echoed the line itself; the calculator wrote no sequence.
    EXPECT_NE(s_.shown.find("2 3+\r\n"), std::string::npos);
    EXPECT_EQ(s_.shown.find('\x1b'), std::string::npos);
    quit();
    expect_settings_as_before();
}

TEST_F(PtyTest, UnsetTermGetsPlainLines) {
    env_.erase(env_.begin());
    plain_lines_ = true;
    start();
    EXPECT_NE(settings().c_lflag & ICANON, 0u);
    quit();
}

}  // namespace

namespace {

// The screen as a terminal emulator keeps it: tmux runs the calculator, and
// its capture of the screen and the cursor position must be the same before
// F1 and after the viewer ends. Skipped where tmux is not installed.
class TmuxScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TmuxSession::available()) {
            if (std::getenv("CI")) FAIL() << "tmux is needed in CI";
            GTEST_SKIP() << "tmux not installed";
        }
        dir_ = new_temp_dir();
        ASSERT_FALSE(dir_.empty());
        mkdir((dir_ + "/bin").c_str(), 0755);
    }
    void TearDown() override {
        if (!dir_.empty()) remove_temp_dir(dir_);
    }

    std::string tmux(const std::string &args) { return tmux_.run(args); }

    void start(const std::string &path) {
        ASSERT_TRUE(tmux_.start("cd '" + dir_ + "' && env -u PAGER -u LESS NUMBRA_HISTORY= PATH='" + path +
                                "' TERM=screen '" NUMBRA_BINARY "'"));
    }

    std::string screen() { return tmux_.screen(); }
    std::string cursor() { return tmux("display -p -t calc '#{cursor_x},#{cursor_y}'"); }

    bool wait_screen(const std::string &text, int timeout_ms = 10000) {
        long deadline = now_ms() + timeout_ms;
        while (now_ms() < deadline) {
            if (screen().find(text) != std::string::npos) return true;
            usleep(20 * 1000);
        }
        return false;
    }

    // Half a line typed over some output, F1, the viewer ended with keys:
    // screen and cursor come back, and typing goes on in the same line.
    void check_round_trip(const std::string &viewer_text, const std::string &leave_keys) {
        ASSERT_TRUE(wait_screen("0>"));  // a capture drops trailing blanks
        tmux("send-keys -t calc '1 2 3' Enter '4 5' Left");
        ASSERT_TRUE(wait_screen("3> 4 5"));
        usleep(100 * 1000);
        std::string before = screen(), cursor_before = cursor();
        tmux("send-keys -t calc F1");
        ASSERT_TRUE(wait_screen(viewer_text)) << screen();
        tmux("send-keys -t calc " + leave_keys);
        long deadline = now_ms() + 10000;
        while (screen() != before && now_ms() < deadline) usleep(20 * 1000);
        EXPECT_EQ(screen(), before);
        EXPECT_EQ(cursor(), cursor_before);
        tmux("send-keys -t calc 9 Enter");
        EXPECT_TRUE(wait_screen("3> 4 9\n     9.00\n5>")) << screen();
        tmux("send-keys -t calc QUIT Enter");
    }

    std::string dir_;
    TmuxSession tmux_;
};

TEST_F(TmuxScreenTest, ViewerThatScrollsTheScreen) {
    write_file(dir_ + "/bin/list",
               "#!/bin/sh\n"
               "i=0; while [ $i -lt 40 ]; do i=$((i+1)); echo \"viewer line $i\"; done\n"
               "printf '\\033[5;5Hend of help'\n"
               "read answer\n",
               0755);
    start(dir_ + "/bin:/usr/bin:/bin");
    check_round_trip("end of help", "Enter");
}

TEST_F(TmuxScreenTest, LessOnTheRealHelpFile) {
    if (access("/usr/bin/less", X_OK) != 0) GTEST_SKIP() << "less not installed";
    std::string help = read_file(std::string(NUMBRA_TEST_DATA) + "/../../numbra.hlp");
    ASSERT_FALSE(help.empty());
    write_file(dir_ + "/numbra.hlp", help, 0644);
    start("/usr/bin:/bin");
    check_round_trip("user's manual", "q");
}

// F1 just after a command name: less opens the help file with that
// command's entry on its top row.
TEST_F(TmuxScreenTest, LessStartsAtTheEntryOfTheCommandBeforeTheCursor) {
    if (access("/usr/bin/less", X_OK) != 0) GTEST_SKIP() << "less not installed";
    write_file(dir_ + "/numbra.hlp", read_file(std::string(NUMBRA_TEST_DATA) + "/../../numbra.hlp"), 0644);
    start("/usr/bin:/bin");
    ASSERT_TRUE(wait_screen("0>"));
    for (const char *name : {"SQRT", "\\", "CLST", "^"}) {
        tmux("send-keys -t calc C-x \\; send-keys -t calc -l '2 " + std::string(name) + "' \\; send-keys -t calc F1");
        std::string entry = "  " + std::string(name) + "  ";
        long deadline = now_ms() + 10000;
        while (screen().rfind(entry, 0) != 0 && now_ms() < deadline) usleep(20 * 1000);
        EXPECT_EQ(screen().rfind(entry, 0), 0u) << name << "\n" << screen();
        tmux("send-keys -t calc q");
        EXPECT_TRUE(wait_screen("0> 2 ")) << screen();
    }
    tmux("send-keys -t calc C-x QUIT Enter");
}

}  // namespace

// The history of earlier runs: the last ten lines typed come back in the
// ring of the next run, the file is private, and NUMBRA_HISTORY names
// another file or, empty, turns it off. Piped lines are never recorded.
class HistoryFileTest : public PtyTest {
  protected:
    // Ends the run and gets a fresh terminal for the next one.
    void restart() {
        quit();
        fresh_terminal();
        start();
    }
    // A new terminal: what the last one showed is forgotten.
    void fresh_terminal() {
        s_.end();
        s_.shown.clear();
        s_.seen = 0;
    }
    std::string file() { return dir_ + "/.local/state/numbra/history"; }
};

TEST_F(HistoryFileTest, LastTenLinesComeBackInTheNextRun) {
    start();
    for (int i = 1; i <= 12; i++) line_gives(std::to_string(i) + "\r", " " + std::to_string(i) + ".00", i);
    line_gives("  \r", " 12.00", 12);  // a line of blanks is not recorded
    restart();
    struct stat st;
    ASSERT_EQ(stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Newest first: QUIT, 12, 11, ...: the tenth Up shows 4, the oldest of
    // the ten lines loaded (3 and older stay in the file only).
    std::string ups;
    for (int i = 0; i < 10; i++) ups += up;
    line_gives(ups + "\r", " 4.00", 1);
    // The 4 just typed is the newest now, and the ring keeps ten lines: the
    // oldest loaded one has made room for it.
    line_gives(ups + "\r", " 5.00", 2);
    quit();
    std::ifstream in(file());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\nQUIT\n4\n5\nQUIT\n");
}

TEST_F(HistoryFileTest, NamedOrTurnedOffByNumbraHistory) {
    env_.push_back("NUMBRA_HISTORY=" + dir_ + "/mine");
    start();
    line_gives("6 7 *\r", " 42.00", 1);
    restart();
    send("\x12");  // Ctrl-R repeats the newest loaded line: QUIT
    EXPECT_EQ(finish(), 0);
    EXPECT_FALSE(path_exists(file()));
    EXPECT_TRUE(path_exists(dir_ + "/mine"));
    env_.back() = "NUMBRA_HISTORY=";
    fresh_terminal();
    start();
    line_gives("1\r", " 1.00", 1);
    quit();
    EXPECT_FALSE(path_exists(file()));
}

TEST_F(HistoryFileTest, PipedLinesAreNotRecorded) {
    std::string path = dir_ + "/piped-history";
    setenv("NUMBRA_HISTORY", path.c_str(), 1);
    RunResult r = run_numbra("1 2 +\n");
    EXPECT_EQ(r.status, 0);
    r = run_numbra("", {"-e", "1 2 +"});
    setenv("NUMBRA_HISTORY", "", 1);
    EXPECT_EQ(r.out, "3.00\n");
    EXPECT_FALSE(path_exists(path));
}
