// Lines longer than a screen row, edited in the real program on a real
// terminal: the table of edits of tests/data/line_edits.txt is typed key by
// key, and after every key the screen must show the prompt and the line that
// the editor holds in memory, with the cursor on its character. The line in
// memory comes from a twin of the editor in this process, fed the same keys.
// The screen is that of a pseudo-terminal read through a model of an xterm
// (which keeps rows as drawn on a resize), and that of tmux (which rewraps
// them). Every wait has a deadline.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "platform/console.h"
#include "shell/command_table.h"
#include "shell/line_editor.h"
#include "support/e2e_support.h"
#include "support/editor_keys.h"
#include "support/pty_session.h"
#include "support/screen_model.h"
#include "support/tmux_session.h"

namespace {

const char prompt[] = "0> ";

// The editor of the program, run here on the same keys (its echo kept aside).
struct EditorTwin {
    std::string echo;
    char buffer[256] = {};
    LineEdit edit{};

    explicit EditorTwin(int width) {
        editor = EditorState{};
        std::vector<std::string> names;
        for (int i = 0; i < command_count; i++) names.push_back(command_table[i].name);
        edit_set_command_names(names);
        edit_set_prompt(prompt);
        editor.width = width;
        console_capture(&echo);
        edit_start(&edit, buffer, 255);
    }
    ~EditorTwin() { console_capture(nullptr); }
    EditorTwin(const EditorTwin &) = delete;
    EditorTwin &operator=(const EditorTwin &) = delete;

    // A submitted line: the program runs it (each ends in CLST) and prompts "0> " again.
    void key(const std::string &token) {
        if (edit_key(&edit, key_code(token))) edit_start(&edit, buffer, 255);
        echo.clear();
    }
    void resized(int width, int rewrapped) {
        edit_resized(&edit, width, rewrapped);
        echo.clear();
    }
    std::string line() const { return std::string(edit.line, edit.line_length); }
    int cursor() const { return edit.cursor_pos; }
};

std::string case_name(const std::string &text) {
    std::string name = text;
    for (char &c : name)
        if (!isalnum((unsigned char)c)) c = '_';
    return name;
}

// ---- A pseudo-terminal read through the xterm model ------------------------

class PtyScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = new_temp_dir();
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        s_.end();
        remove_temp_dir(dir_);
    }

    void start(int width, int height = 40) {
        screen_.emplace(height, width);
        ASSERT_TRUE(s_.start(NUMBRA_BINARY, dir_, {"TERM=xterm", "PATH=/usr/bin:/bin", "HOME=" + dir_}, height, width));
        ASSERT_TRUE(s_.wait_for("0> "));
    }

    // Reads what the program writes into the model until the model shows the
    // twin's line, or the deadline passes; the last difference, "" when none.
    std::string settle(const EditorTwin &twin, int timeout_ms = 5000) {
        long deadline = pty_now_ms() + timeout_ms;
        for (;;) {
            screen_->feed(s_.shown.substr(fed_));
            fed_ = s_.shown.size();
            std::string differs = screen_->mismatch(prompt, twin.line(), twin.cursor());
            if (differs.empty() || pty_now_ms() > deadline) return differs;
            s_.read_some(20);
        }
    }

    void type(EditorTwin &twin, const std::string &keys, const std::string &what) {
        std::vector<std::string> tokens = key_tokens(keys);
        for (size_t i = 0; i < tokens.size(); i++) {
            size_t sent_at = s_.shown.size();
            ASSERT_TRUE(s_.send(xterm_bytes(tokens[i])));
            twin.key(tokens[i]);
            if (tokens[i] == "Enter") {
                // The line runs first: the next key goes to the editor only
                // once the new prompt is out and the terminal raw again.
                long deadline = pty_now_ms() + 20000;
                while (s_.shown.find(prompt, sent_at) == std::string::npos && pty_now_ms() < deadline) s_.read_some(20);
                ASSERT_TRUE(s_.wait_for_mode(false)) << what << ", key " << i << " <Enter>";
            }
            ASSERT_EQ(settle(twin), "") << what << ", key " << i << " <" << tokens[i] << ">";
        }
    }

    void resize(EditorTwin &twin, int width) {
        ASSERT_TRUE(s_.resize(screen_->rows, width));
        screen_->feed(s_.drain(0));  // what was written before the resize
        fed_ = s_.shown.size();
        screen_->resize(width);
        twin.resized(width, 0);
        ASSERT_EQ(settle(twin), "") << "after the resize to " << width;
    }

    std::string dir_;
    PtySession s_;
    std::optional<ScreenModel> screen_;
    size_t fed_ = 0;
};

class PtyEdits : public PtyScreen, public ::testing::WithParamInterface<int> {};

TEST_P(PtyEdits, ScreenShowsTheLineInMemoryAfterEveryKey) {
    int width = GetParam();
    for (const LineEditCase &c : load_line_edits()) {
        start(width);
        EditorTwin twin(width);
        type(twin, c.keys, c.name);
        s_.end();
        fed_ = 0;
        s_.shown.clear();
        s_.seen = 0;
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, PtyEdits, ::testing::Values(20, 33, 80));

TEST_F(PtyScreen, ResizeMidLineRedrawsAndEditingGoesOn) {
    start(40);
    EditorTwin twin(40);
    std::string line = "1";
    for (int i = 0; i < 40; i++) line += " 1 +";
    ASSERT_NO_FATAL_FAILURE(type(twin, line + "<Left><*20>", "typing"));
    ASSERT_NO_FATAL_FAILURE(resize(twin, 25));
    ASSERT_NO_FATAL_FAILURE(type(twin, "<Ins> 1 +<Ins>", "inserting at width 25"));
    ASSERT_NO_FATAL_FAILURE(resize(twin, 57));
    ASSERT_NO_FATAL_FAILURE(type(twin, "<Left><*30>", "moving at width 57"));
    ASSERT_NO_FATAL_FAILURE(resize(twin, 20));
    ASSERT_NO_FATAL_FAILURE(resize(twin, 80));
    // The line held is the one the program runs: 1 and 41 ones added.
    ASSERT_TRUE(s_.send("\r"));
    EXPECT_TRUE(s_.wait_for("     42.00\r\n1> ")) << ::testing::PrintToString(s_.shown.substr(s_.seen));
    ASSERT_TRUE(s_.send("QUIT\r"));
    EXPECT_EQ(s_.finish(), 0);
}

TEST_F(PtyScreen, LongLineIsRunAsHeld) {
    start(20);
    EditorTwin twin(20);
    // 1 and thirty times 2 added, over four rows; the 1 made a 9, a 0
    // inserted after it, and the sum times 4: (90 + 60) * 4.
    std::string line = "1";
    for (int i = 0; i < 30; i++) line += " 2 +";
    ASSERT_NO_FATAL_FAILURE(type(twin, line + "<Home>9<Ins>0<Ins><End> 4 *", "typing"));
    ASSERT_TRUE(s_.send("\r"));
    EXPECT_TRUE(s_.wait_for("     600.00\r\n1> ")) << ::testing::PrintToString(s_.shown.substr(s_.seen));
    ASSERT_TRUE(s_.send("QUIT\r"));
    EXPECT_EQ(s_.finish(), 0);
}

// F1 where no help file can be found: the note stands on a row of its own
// above the whole line, which moved down a row, and editing goes on.
TEST_F(PtyScreen, NoteAboveALineOfSeveralRows) {
    struct stat st;
    if (stat(NUMBRA_DATADIR "/numbra.hlp", &st) == 0) GTEST_SKIP() << "numbra is installed here";
    // A copy of the program with no help file beside it.
    std::string copy = dir_ + "/numbra";
    ASSERT_EQ(system(("cp '" NUMBRA_BINARY "' '" + copy + "'").c_str()), 0);
    for (int height : {40, 6}) {  // room below, and a line at the bottom of the screen
        screen_.emplace(height, 20);
        fed_ = 0;
        s_.shown.clear();
        s_.seen = 0;
        ASSERT_TRUE(s_.start(copy, dir_, {"TERM=xterm", "PATH=/usr/bin:/bin", "HOME=" + dir_}, height, 20));
        ASSERT_TRUE(s_.wait_for("0> "));
        EditorTwin twin(20);
        ASSERT_NO_FATAL_FAILURE(type(twin, "8<*50><Left><*20>", "typing"));
        ASSERT_TRUE(s_.send(xterm_bytes("F1")));
        ASSERT_TRUE(s_.wait_for("not found"));
        ASSERT_EQ(settle(twin), "") << "after F1";
        int top = screen_->row - (3 + twin.cursor()) / 20;
        EXPECT_NE(screen_->text(top - 1).find("not found"), std::string::npos) << screen_->text(top - 1);
        ASSERT_NO_FATAL_FAILURE(type(twin, "<Ins>5<End>9", "typing after F1"));
        s_.end();
    }
}

// A window resized while another program had the terminal sends the
// calculator no SIGWINCH: when editing goes on, the line is drawn at the
// new width. Here a help viewer (a list that waits for the test); a stop
// with the shell in the foreground is in the tmux tests below.
TEST_F(PtyScreen, ResizeWhileTheViewerRunsIsTakenAfterIt) {
    std::string bin = dir_ + "/bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    std::ofstream(bin + "/list") << "#!/bin/sh\n: > running\ni=0\n"
                                    "while [ ! -e go ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n";
    ASSERT_EQ(chmod((bin + "/list").c_str(), 0755), 0);
    screen_.emplace(40, 40);
    ASSERT_TRUE(
        s_.start(NUMBRA_BINARY, dir_, {"TERM=xterm", "PATH=" + bin + ":/usr/bin:/bin", "HOME=" + dir_}, 40, 40));
    ASSERT_TRUE(s_.wait_for("0> "));
    EditorTwin twin(40);
    std::string line = "1";
    for (int i = 0; i < 30; i++) line += " 2 +";
    ASSERT_NO_FATAL_FAILURE(type(twin, line + "<Left><*25>", "typing"));
    ASSERT_TRUE(s_.send(xterm_bytes("F1")));
    ASSERT_TRUE(s_.wait_for("\x1b[?1049h"));
    long deadline = pty_now_ms() + 10000;  // the viewer has the terminal: the resize signals it alone
    while (!path_exists(dir_ + "/running") && pty_now_ms() < deadline) usleep(10 * 1000);
    ASSERT_TRUE(path_exists(dir_ + "/running"));
    ASSERT_TRUE(s_.resize(40, 25));
    screen_->feed(s_.drain(0));
    fed_ = s_.shown.size();
    screen_->resize(25);
    std::ofstream(dir_ + "/go") << "";
    twin.resized(25, 0);
    ASSERT_EQ(settle(twin), "") << "after the viewer";
    ASSERT_NO_FATAL_FAILURE(type(twin, "<Home><Ins>9<Ins><End> 4 *", "editing at width 25"));
    // 1 made 91, and thirty 2s added: (91 + 60) * 4.
    ASSERT_TRUE(s_.send("\r"));
    EXPECT_TRUE(s_.wait_for("     604.00\r\n1> ")) << ::testing::PrintToString(s_.shown.substr(s_.seen));
    ASSERT_TRUE(s_.send("QUIT\r"));
    EXPECT_EQ(s_.finish(), 0);
}

// ---- tmux ------------------------------------------------------------------

class TmuxEdits : public ::testing::TestWithParam<std::tuple<LineEditCase, int>> {
  protected:
    void SetUp() override {
        if (!TmuxSession::available()) {
            if (std::getenv("CI")) FAIL() << "tmux is needed in CI";
            GTEST_SKIP() << "tmux not installed";
        }
        dir_ = new_temp_dir();
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        if (!dir_.empty()) remove_temp_dir(dir_);
    }

    // The program in tmux, or in GNU screen running in tmux.
    void start(int width, bool in_screen = false) {
        // GNU screen ends with its window when tmux goes (no detaching).
        if (in_screen) std::ofstream(dir_ + "/screenrc") << "autodetach off\nstartup_message off\n";
        std::string program = in_screen ? "env -u TMUX TERM=xterm screen -q -c screenrc '" NUMBRA_BINARY "'"
                                        : "env -u PAGER -u LESS PATH=/usr/bin:/bin TERM=screen '" NUMBRA_BINARY "'";
        ASSERT_TRUE(tmux_.start("cd '" + dir_ + "' && " + program, width, 40));
        std::vector<std::string> rows;
        int col = 0, row = 0;
        long deadline = pty_now_ms() + 10000;
        while (pty_now_ms() < deadline) {
            if (tmux_.snapshot(&rows, &col, &row) && !rows.empty() && row < (int)rows.size() &&
                rows[(size_t)row].rfind("0>", 0) == 0)  // a capture drops trailing blanks
                return;
            usleep(10 * 1000);
        }
        FAIL() << "no prompt";
    }

    std::string settle(const EditorTwin &twin, int width, int timeout_ms = 5000) {
        long deadline = pty_now_ms() + timeout_ms;
        for (;;) {
            std::vector<std::string> rows;
            int col = 0, row = 0;
            std::string differs = "no screen";
            if (tmux_.snapshot(&rows, &col, &row))
                differs = line_mismatch(rows, row, col, width, prompt, twin.line(), twin.cursor());
            if (differs.empty() || pty_now_ms() > deadline) return differs;
            usleep(5 * 1000);
        }
    }

    void type(EditorTwin &twin, int width, const std::string &keys, const std::string &what) {
        std::vector<std::string> tokens = key_tokens(keys);
        for (size_t i = 0; i < tokens.size(); i++) {
            tmux_.keys(tmux_keys(tokens[i]));
            twin.key(tokens[i]);
            ASSERT_EQ(settle(twin, width), "") << what << ", key " << i << " <" << tokens[i] << ">\n" << tmux_.screen();
        }
    }

    // tmux and GNU screen rewrap the rows on a resize; the line is drawn again
    // from the prompt wherever the rewrapping put it.
    void resize_mid_line(bool in_screen) {
        ASSERT_NO_FATAL_FAILURE(start(40, in_screen));
        EditorTwin twin(40);
        ASSERT_NO_FATAL_FAILURE(type(twin, 40, "5<*100><Left><*30>", "typing"));
        for (int width : {25, 60, 20, 33, 80}) {
            tmux_.resize(width, 40);
            twin.resized(width, 1);
            ASSERT_EQ(settle(twin, width), "") << "after the resize to " << width << "\n" << tmux_.screen();
            ASSERT_NO_FATAL_FAILURE(
                type(twin, width, "<Left><*3>x<BS><End><Left><*12>", "editing at " + std::to_string(width)));
        }
        tmux_.keys("C-x QUIT Enter");
        usleep(200 * 1000);
    }

    std::string dir_;
    TmuxSession tmux_;
};

TEST_P(TmuxEdits, ScreenShowsTheLineInMemoryAfterEveryKey) {
    const auto &[c, width] = GetParam();
    start(width);
    EditorTwin twin(width);
    ASSERT_NO_FATAL_FAILURE(type(twin, width, c.keys, c.name));
}

std::string tmux_name(const ::testing::TestParamInfo<std::tuple<LineEditCase, int>> &info) {
    return case_name(std::get<0>(info.param).name + " width " + std::to_string(std::get<1>(info.param)));
}

INSTANTIATE_TEST_SUITE_P(Table, TmuxEdits,
                         ::testing::Combine(::testing::ValuesIn(load_line_edits()), ::testing::Values(20, 33)),
                         tmux_name);

TEST_F(TmuxEdits, ResizeMidLine) { resize_mid_line(false); }

// Ctrl-Z, a resize while the shell has the terminal, fg: editing goes on at
// the new width.
TEST_F(TmuxEdits, ResizeDuringAStopIsTakenAfterFg) {
    ASSERT_TRUE(tmux_.start(
        "cd '" + dir_ + "' && env -u PAGER PATH=/usr/bin:/bin NUMBRA_HISTORY= PS1='$ ' bash --norc --noprofile -i", 40,
        40));
    long deadline = pty_now_ms() + 10000;
    while (tmux_.screen().find("$") == std::string::npos && pty_now_ms() < deadline) usleep(10 * 1000);
    tmux_.keys("-l '" NUMBRA_BINARY "'");
    tmux_.keys("Enter");
    EditorTwin twin(40);
    ASSERT_EQ(settle(twin, 40, 10000), "") << tmux_.screen();
    std::string line = "1";
    for (int i = 0; i < 30; i++) line += " 2 +";
    ASSERT_NO_FATAL_FAILURE(type(twin, 40, line + "<Left><*25>", "typing"));
    tmux_.keys("C-z");
    while (tmux_.screen().find("Stopped") == std::string::npos && pty_now_ms() < deadline + 10000) usleep(10 * 1000);
    tmux_.resize(25, 40);
    tmux_.keys("fg Enter");
    twin.resized(25, 1);
    ASSERT_EQ(settle(twin, 25), "") << "after fg\n" << tmux_.screen();
    ASSERT_NO_FATAL_FAILURE(type(twin, 25, "<Home><Ins>9<Ins><End> 4 *", "editing at width 25"));
    tmux_.keys("Enter");
    // 1 made 91, and thirty 2s added: (91 + 60) * 4.
    while (tmux_.screen().find("604.00") == std::string::npos && pty_now_ms() < deadline + 20000) usleep(10 * 1000);
    EXPECT_NE(tmux_.screen().find("     604.00\n1>"), std::string::npos) << tmux_.screen();
    tmux_.keys("QUIT Enter");
}

// GNU screen, itself in tmux: its screen as tmux shows it.
TEST_F(TmuxEdits, ResizeMidLineInGnuScreen) {
    if (system("command -v screen >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU screen not installed";
    resize_mid_line(true);
}

}  // namespace
