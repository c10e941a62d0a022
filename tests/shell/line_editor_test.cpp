// The line editor fed one key at a time: the line, the cursor position and
// every byte echoed are checked exactly, with the history ring and the
// insert mode reset before each test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/console.h"
#include "platform/keys.h"
#include "shell/command_table.h"
#include "shell/line_editor.h"
#include "support/editor_keys.h"
#include "support/scoped_settings.h"
#include "support/screen_model.h"

namespace {
// Keys written as text (support/editor_keys.h): plain characters stand for
// themselves, <Name> for a key.
std::vector<int> keys_of(const std::string &text) { return key_codes(text); }

class LineEditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        editor = EditorState{};
        std::vector<std::string> names;
        for (int i = 0; i < command_count; i++) names.push_back(command_table[i].name);
        edit_set_command_names(names);
        start(255);
    }

    void start(int size) {
        std::memset(buffer_, 'Z', sizeof buffer_);
        edit_start(&edit_, buffer_, size);
        echo_.clear();
        submitted_ = 0;
    }

    // Feeds the keys; stops at a submitted line.
    void type(const std::string &text) {
        for (int key : keys_of(text)) {
            ASSERT_EQ(submitted_, 0) << "key after the line was submitted";
            submitted_ = edit_key(&edit_, key);
        }
    }

    // Submits each line in turn, each in a call of its own.
    void enter_lines(const std::vector<std::string> &lines) {
        for (const std::string &l : lines) {
            start(255);
            type(l + "<Enter>");
            ASSERT_EQ(submitted_, 1);
        }
        start(255);
    }

    std::string line() const { return std::string(edit_.line, edit_.line_length); }

    char buffer_[300];
    LineEdit edit_;
    ScopedValue<EditorState> kept_{editor};  // the editor as other tests find it
    CapturedOutput capture_;
    std::string &echo_ = capture_.text;
    int submitted_ = 0;
};

struct EditCase {
    const char *name;
    const char *keys;
    const char *line;
    int cursor;
    const char *echo;
};

// Echo written out by hand from the editing rules: characters, 0x08 to move
// left, "\b \b" to rub a character out.
const EditCase edit_cases[] = {
    {"overwrite at start", "abc<Home>x", "xbc", 1, "abc\b\b\bx"},
    {"insert after Insert", "<Ins>abc<Home>x", "xabc", 1, "abc\b\b\bxabc\b\b\b"},
    {"insert after Ctrl-A", "<^A>abc<Home>x", "xabc", 1, "abc\b\b\bxabc\b\b\b"},
    {"Insert twice is overwrite again", "<Ins><Ins>ab<Home>x", "xb", 1, "ab\b\bx"},
    {"insert in the middle", "<Ins>ac<Left>b", "abc", 2, "ac\bbc\b"},
    {"overwrite in the middle keeps the length", "abc<Left><Left>x", "axc", 2, "abc\b\bx"},
    {"overwrite past the end appends", "ab<Left>xy", "axy", 3, "ab\bxy"},
    {"Delete at the end does nothing", "abc<Del>", "abc", 3, "abc"},
    {"Delete on the first character", "abc<Home><Del>", "bc", 0, "abc\b\b\bbc \b\b\b"},
    {"Delete in the middle", "abcd<Left><Left><Del>", "abd", 2, "abcd\b\bd \b\b"},
    {"Delete on the last character", "abc<Left><Del>", "ab", 2, "abc\b \b"},
    {"Delete on an empty line", "<Del>", "", 0, ""},
    {"Backspace at the start does nothing", "abc<Home><BS>", "abc", 0, "abc\b\b\b"},
    {"Backspace on an empty line", "<BS>", "", 0, ""},
    {"Backspace at the end", "abc<BS>", "ab", 2, "abc\b \b"},
    {"Backspace in the middle", "abc<Left><BS>", "ac", 1, "abc\b\bc \b\b"},
    {"Esc wipes the line from anywhere", "ab<Left><Esc>", "", 0, "ab\bb\b \b\b \b"},
    {"Ctrl-X wipes the line", "abc<Home><^X>", "", 0, "abc\b\b\babc\b \b\b \b\b \b"},
    {"Esc on an empty line", "<Esc>", "", 0, ""},
    {"typing goes on after Esc", "ab<Esc>c", "c", 1, "ab\b \b\b \bc"},
    {"Home and End", "abc<Home><End>", "abc", 3, "abc\b\b\babc"},
    {"Ctrl-B and Ctrl-E", "abc<^B><Right><^E>", "abc", 3, "abc\b\b\babc"},
    {"Left at the start, Right at the end", "<Left>ab<Right><Home><Left>", "ab", 0, "ab\b\b"},
    {"keys without action echo nothing", "a<^C>bc<F5><LF><Hi>", "abc", 3, "abc"},
    {"Tab after a word no command starts with rings the bell", "xq<Tab>", "xq", 2, "xq\a"},
    {"F1 without a terminal changes nothing", "ab<Left><F1>", "ab", 1, "ab\b"},
    {"Up with no history loses the typed line", "abc<Up>", "", 0, "abc\b \b\b \b\b \b"},
    {"Down with no history loses the typed line", "ab<Left><Down>", "", 0, "ab\bb\b \b\b \b"},
    {"Ctrl-R with no history goes on editing", "ab<^R>c", "c", 1, "ab\b \b\b \bc"},
};

class Edit : public LineEditorTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(Edit, LineCursorAndEcho) {
    const EditCase &c = GetParam();
    type(c.keys);
    EXPECT_EQ(submitted_, 0);
    EXPECT_EQ(line(), c.line);
    EXPECT_EQ(edit_.cursor_pos, c.cursor);
    EXPECT_EQ(echo_, c.echo);
}

std::string edit_name(const ::testing::TestParamInfo<EditCase> &info) {
    std::string name = info.param.name;
    for (char &c : name)
        if (!isalnum((unsigned char)c)) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Keys, Edit, ::testing::ValuesIn(edit_cases), edit_name);

TEST_F(LineEditorTest, EnterSubmitsTheLineWhereverTheCursorIs) {
    type("2 3+<Home><Right>");
    echo_.clear();
    type("<Enter>");
    EXPECT_EQ(submitted_, 1);
    EXPECT_STREQ(buffer_, "2 3+");
    EXPECT_EQ(echo_, "\n\r");
    EXPECT_STREQ(editor.history[editor.history_index], "2 3+");
}

TEST_F(LineEditorTest, InsertModeLastsIntoTheNextLine) {
    type("<Ins>b<Enter>");
    start(255);
    type("b<Home>a");
    EXPECT_EQ(line(), "ab");
}

TEST_F(LineEditorTest, FullLineIgnoresCharactersButNotOtherKeys) {
    std::string full(254, '7');
    type(full);
    echo_.clear();
    type("8");
    EXPECT_EQ(line(), full);
    EXPECT_EQ(echo_, "");
    // Even overwriting is refused on a full line.
    type("<Home>9");
    EXPECT_EQ(line(), full);
    EXPECT_EQ(echo_, std::string(254, '\b'));
    // Delete makes room again.
    type("<Del>9");
    EXPECT_EQ(line(), "9" + std::string(252, '7'));
    type("<Enter>");
    EXPECT_EQ(std::strlen(buffer_), 253u);
}

TEST_F(LineEditorTest, EnterSubmitsAll254Characters) {
    std::string full(253, 'a');
    full += 'b';
    type(full + "c<Enter>");
    EXPECT_EQ(submitted_, 1);
    EXPECT_EQ(std::string(buffer_), full);
}

TEST_F(LineEditorTest, SizeAbove255IsLowered) {
    start(1000);
    type(std::string(300, 'x') + "<Enter>");
    EXPECT_EQ(std::strlen(buffer_), 254u);
}

TEST_F(LineEditorTest, SmallBufferHoldsSizeMinusOne) {
    enter_lines({"123456"});
    start(4);
    type("abcde");
    EXPECT_EQ(line(), "abc");
    // A history line longer than the buffer is cut to fit.
    type("<Esc><Up>");
    EXPECT_EQ(line(), "123");
    type("<Enter>");
    EXPECT_STREQ(buffer_, "123");
}

// Up and Down against the ring after the lines 1, 2 and 3.
TEST_F(LineEditorTest, HistoryWalkStopsAtBothEnds) {
    enter_lines({"1", "2", "3"});
    const char *up[] = {"3", "2", "1", "", ""};
    for (const char *expected : up) {
        type("<Up>");
        EXPECT_EQ(line(), expected);
        EXPECT_EQ(edit_.cursor_pos, std::strlen(expected));
    }
    const char *down[] = {"1", "2", "3", "", ""};
    for (const char *expected : down) {
        type("<Down>");
        EXPECT_EQ(line(), expected);
    }
}

TEST_F(LineEditorTest, HistoryEchoRubsOutTheShownLine) {
    enter_lines({"12", "345"});
    type("<Up><Up><Down>");
    EXPECT_EQ(echo_,
              "345"
              "\b \b\b \b\b \b"
              "12"
              "\b \b\b \b"
              "345");
    EXPECT_EQ(line(), "345");
}

TEST_F(LineEditorTest, HistoryLineCanBeEditedAndEntered) {
    enter_lines({"2 3+"});
    type("<Up><Home>9<Enter>");
    EXPECT_STREQ(buffer_, "9 3+");
    start(255);
    type("<Up>");
    EXPECT_EQ(line(), "9 3+");
    type("<Up>");
    EXPECT_EQ(line(), "2 3+");
}

TEST_F(LineEditorTest, RepeatedLineStoredOnce) {
    enter_lines({"dup", "dup", "DUP", ""});
    const char *up[] = {"DUP", "dup", "", ""};
    for (const char *expected : up) {
        type("<Up>");
        EXPECT_EQ(line(), expected);
    }
}

TEST_F(LineEditorTest, OnlyTheTenNewestOfTwelveLinesAreReached) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 12; i++) lines.push_back("line" + std::to_string(i));
    enter_lines(lines);
    for (int i = 12; i >= 3; i--) {
        type("<Up>");
        EXPECT_EQ(line(), "line" + std::to_string(i));
    }
    type("<Up>");
    EXPECT_EQ(line(), "");
    type("<Up>");
    EXPECT_EQ(line(), "");
    type("<Down>");
    EXPECT_EQ(line(), "line3");
}

TEST_F(LineEditorTest, RingKeepsWorkingPastManyLines) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 40; i++) lines.push_back(std::to_string(i));
    enter_lines(lines);
    for (int i = 40; i >= 31; i--) {
        type("<Up>");
        EXPECT_EQ(line(), std::to_string(i));
    }
    type("<Up><Up>");
    EXPECT_EQ(line(), "");
    for (int i = 31; i <= 40; i++) {
        type("<Down>");
        EXPECT_EQ(line(), std::to_string(i));
    }
    type("<Down><Down>");
    EXPECT_EQ(line(), "");
}

TEST_F(LineEditorTest, CtrlREntersTheNewestLineAtOnce) {
    enter_lines({"1", "2 3 +"});
    type("ab<^R>");
    EXPECT_EQ(submitted_, 1);
    EXPECT_STREQ(buffer_, "2 3 +");
    EXPECT_EQ(echo_,
              "ab\b \b\b \b"
              "2 3 +"
              "\n\r");
    // Entered again, it is not stored a second time.
    start(255);
    type("<Up><Up>");
    EXPECT_EQ(line(), "1");
}

TEST_F(LineEditorTest, CtrlRAfterBrowsingTakesTheNewestLine) {
    enter_lines({"1", "2"});
    type("<Up><Up><^R>");
    EXPECT_STREQ(buffer_, "2");
}

int fed_index;
std::vector<int> fed_keys;
int next_fed_key() { return fed_index < (int)fed_keys.size() ? fed_keys[fed_index++] : -1; }

TEST_F(LineEditorTest, EditLineReadsKeysFromItsSource) {
    fed_keys = keys_of("12<Left>9<Enter>tail");
    fed_index = 0;
    char line[256];
    ASSERT_EQ(edit_line_with(line, 255, next_fed_key), 1);
    EXPECT_STREQ(line, "19");
    EXPECT_EQ(echo_, "12\b9\n\r");
    EXPECT_EQ(fed_index, 5);  // nothing read past Enter
    // The end of input ends the call without a line.
    EXPECT_EQ(edit_line_with(line, 255, next_fed_key), 0);
    EXPECT_STREQ(line, "tail");
    EXPECT_STREQ(editor.history[editor.history_index], "19");
}

// ---- With the terminal's width known ------------------------------------

// A line that fits in its row echoes exactly the same bytes whatever the
// width and the prompt, as long as both leave room.
TEST_P(Edit, SameEchoWhenTheWidthIsKnown) {
    const EditCase &c = GetParam();
    edit_set_prompt("12> ");
    editor.width = 40;
    type(c.keys);
    EXPECT_EQ(echo_, c.echo);
}

// The screen after every key of a table of edits, at several widths: the
// rows from the prompt on show the prompt and the line the editor holds,
// nothing follows them, and the cursor is on its character.
class RowsTest : public LineEditorTest, public ::testing::WithParamInterface<std::tuple<LineEditCase, int>> {
  protected:
    static constexpr const char *prompt = "0> ";

    void begin(int width) {
        edit_set_prompt(prompt);
        editor.width = width;
        screen_.emplace(30, width);
        screen_->feed(std::string(26, '\n') + prompt);
        start(255);
    }

    // After a submitted line the loop shows the (empty) top and the next prompt.
    void key(int code) {
        echo_.clear();
        if (edit_key(&edit_, code)) {
            screen_->feed(echo_ + "\n" + prompt);
            start(255);
            return;
        }
        screen_->feed(echo_);
    }

    void expect_screen_shows_the_line(const std::string &after) {
        EXPECT_EQ(screen_->mismatch(prompt, line(), edit_.cursor_pos), "") << after;
    }

    std::optional<ScreenModel> screen_;
};

TEST_P(RowsTest, ScreenFollowsTheLineAfterEveryKey) {
    const auto &[c, width] = GetParam();
    begin(width);
    std::vector<std::string> tokens = key_tokens(c.keys);
    for (size_t i = 0; i < tokens.size(); i++) {
        key(key_code(tokens[i]));
        expect_screen_shows_the_line("after key " + std::to_string(i) + " <" + tokens[i] + ">");
        if (HasFailure()) return;
    }
}

std::string rows_name(const ::testing::TestParamInfo<std::tuple<LineEditCase, int>> &info) {
    std::string name = std::get<0>(info.param).name + " width " + std::to_string(std::get<1>(info.param));
    for (char &c : name)
        if (!isalnum((unsigned char)c)) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Edits, RowsTest,
                         ::testing::Combine(::testing::ValuesIn(load_line_edits()), ::testing::Values(20, 21, 33, 80)),
                         rows_name);

TEST_F(RowsTest, TableOfEditsIsThere) { EXPECT_GE(load_line_edits().size(), 10u); }

// A resize while editing: the terminal keeps its rows as drawn and cuts them
// (xterm); the prompt and the line are drawn again from the prompt's row.
TEST_F(RowsTest, ResizeRedrawsFromThePrompt) {
    begin(33);
    for (int code : keys_of("a<*100><Left><*20>")) key(code);
    for (int width : {20, 57, 21, 80, 25}) {
        echo_.clear();
        screen_->resize(width);
        edit_resized(&edit_, width, 0);
        screen_->feed(echo_);
        expect_screen_shows_the_line("after the resize to " + std::to_string(width));
        for (int code : keys_of("<Left><*7>x<Ins>yz<Ins><End>q<BS>")) {
            key(code);
            expect_screen_shows_the_line("after a key at width " + std::to_string(width));
        }
        if (HasFailure()) return;
    }
}

// Back from a stop (the shell wrote on the rows below meanwhile): the line
// over several rows is drawn again whole on the row the cursor is on.
TEST_F(RowsTest, RedrawAfterAStopDrawsTheWholeLine) {
    begin(20);
    for (int code : keys_of("r<*50><Left><*9>")) key(code);
    screen_->feed("\r\n[1]+  Stopped    numbra\r\n$ fg\r\nnumbra\r\n");
    key(key_redraw);
    expect_screen_shows_the_line("after the redraw");
    for (int code : keys_of("<Ins>ab<End>c")) {
        key(code);
        expect_screen_shows_the_line("after a key");
    }
}

TEST_F(RowsTest, ResizeOfAShortLineAndUnreadableWidths) {
    begin(80);
    type("12 34<Left>");
    echo_.clear();
    edit_resized(&edit_, 0, 0);   // width unreadable: nothing changes
    edit_resized(&edit_, 80, 0);  // the same width: nothing to redraw
    EXPECT_EQ(echo_, "");
    edit_resized(&edit_, 40, 0);
    EXPECT_EQ(echo_, "\r\x1b[J\r0> 12 34\x1b[K\b");
}

// A terminal that rewraps its rows has moved the cursor's row: the way up to
// the prompt is counted at the new width.
TEST_F(RowsTest, ResizeOnARewrappingTerminal) {
    begin(40);
    type("b<*75>");  // the prompt and 75 characters: the cursor in row 1 at width 40
    echo_.clear();
    edit_resized(&edit_, 20, 1);
    EXPECT_EQ(echo_.substr(0, 4), "\x1b[3A");  // row 3 at width 20
    echo_.clear();
    edit_resized(&edit_, 80, 0);
    EXPECT_EQ(echo_.substr(0, 4), "\x1b[3A");  // cut rows: still row 3 of width 20
}

// Without a known width, or with too little room after the prompt, a long
// line is echoed as on one row, as the editor has always echoed it.
TEST_F(RowsTest, UnknownWidthKeepsTheSingleRowEcho) {
    for (int width : {0, 4}) {
        begin(20);
        editor.width = width;
        type("x<*30><Home>y");
        EXPECT_EQ(echo_, std::string(30, 'x') + std::string(30, '\b') + "y") << width;
    }
}

TEST_F(RowsTest, EnterOnALineEndingAtTheRightEdgeAddsNoEmptyRow) {
    begin(20);
    type("9<*37><Home>");  // 3 + 37 = 40 characters: two full rows
    echo_.clear();
    type("<Enter>");
    EXPECT_EQ(echo_, "\x1b[2B\x1b[3D\r");
    echo_.clear();
    start(255);
    type("9<*30><Left><Enter>");
    EXPECT_EQ(echo_.substr(echo_.size() - 6), "\x1b[1C\n\r");
}

// ---- Tab -----------------------------------------------------------------

struct TabCase {
    const char *name;
    const char *keys;
    const char *line;
    int cursor;
    bool bell;
};

const TabCase tab_cases[] = {
    {"one name completes with a blank", "fa<Tab>", "fact ", 5, false},
    {"upper case stays upper", "FA<Tab>", "FACT ", 5, false},
    {"mixed case follows the last letter", "Fa<Tab>", "Fact ", 5, false},
    {"after a number and a blank", "2 sq<Tab>", "2 sqr", 5, false},
    {"after an operator", "3+ab<Tab>", "3+abs ", 6, false},
    {"a whole name is completed with its blank", "sqrt<Tab>", "sqrt ", 5, false},
    {"several extend to what they share", "ex<Tab>", "exp", 3, false},
    {"shared prefix already typed rings", "rcl<Tab>", "rcl", 3, true},
    {"no name rings", "2 zz<Tab>", "2 zz", 4, true},
    {"a number rings", "12<Tab>", "12", 2, true},
    {"in the middle of the line", "fa 2<Home><Right><Right><Tab>", "fact 2", 5, false},
    {"inserts in overwrite mode too", "cl 5<Home><Right><Right><Tab>", "cl 5", 2, true},
    {"a blank follows: the cursor moves over it", "pm 5<Home><Right><Right><Tab>", "pmt 5", 4, false},
    {"insert mode changes nothing", "<Ins>dr<Tab>x", "drop x", 6, false},
    {"Tab in the middle of a word completes its start", "swxx<Home><Right><Right><Tab>", "swap xx", 5, false},
};

class Tab : public LineEditorTest, public ::testing::WithParamInterface<TabCase> {};

TEST_P(Tab, Completes) {
    const TabCase &c = GetParam();
    type(c.keys);
    EXPECT_EQ(line(), c.line);
    EXPECT_EQ(edit_.cursor_pos, c.cursor);
    EXPECT_EQ(echo_.find('\a') != std::string::npos, c.bell) << ::testing::PrintToString(echo_);
}

std::string tab_name(const ::testing::TestParamInfo<TabCase> &info) {
    std::string name = info.param.name;
    for (char &c : name)
        if (!isalnum((unsigned char)c)) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Keys, Tab, ::testing::ValuesIn(tab_cases), tab_name);

TEST_F(LineEditorTest, TabCompletionEchoesAsInsertion) {
    edit_set_prompt("0> ");
    editor.width = 80;
    type("2 fa");
    echo_.clear();
    type("<Tab>");
    EXPECT_EQ(line(), "2 fact ");
    EXPECT_EQ(echo_, "ct ");
    // Before a blank: the letters are inserted, the cursor steps over the blank.
    start(255);
    type("2 fa 9<Left><Left>");
    echo_.clear();
    type("<Tab>");
    EXPECT_EQ(line(), "2 fact 9");
    EXPECT_EQ(edit_.cursor_pos, 7);
    EXPECT_EQ(echo_,
              "c 9\b\b"
              "t 9\b\b"
              " ");
}

TEST_F(LineEditorTest, SecondTabListsTheNamesAndRedrawsTheLine) {
    edit_set_prompt("3> ");
    editor.width = 80;
    type("1 rcl<Left><Left>");
    echo_.clear();
    type("<Tab>");
    EXPECT_EQ(echo_, "\a");  // the word before the cursor is "r": several names, nothing to add
    EXPECT_EQ(line(), "1 rcl");
    echo_.clear();
    type("<Tab>");
    // R...: every name starting with R, in columns of the widest name plus two.
    EXPECT_EQ(echo_, "cl\r\nRCL   RCLM  REDO  ROLL  ROT\r\n\r3> 1 rcl\x1b[K\b\b");
    EXPECT_EQ(line(), "1 rcl");
    EXPECT_EQ(edit_.cursor_pos, 3);
    // A third Tab lists again only after another Tab with nothing to add.
    echo_.clear();
    type("<Tab>");
    EXPECT_EQ(echo_, "\a");
}

TEST_F(LineEditorTest, ListingFillsRowsOfTheTerminalWidth) {
    edit_set_prompt("0> ");
    editor.width = 20;
    type("<Tab>");
    EXPECT_EQ(echo_, "\a");
    echo_.clear();
    type("<Tab>");
    // All the names, three to a row of 20 (widest 5, columns of 7, the last without its blanks).
    int rows = (command_count + 2) / 3;
    int row_count = 0;
    for (size_t at = 0; (at = echo_.find("\r\n", at)) != std::string::npos; at += 2) row_count++;
    EXPECT_EQ(row_count, rows + 1);
    EXPECT_EQ(echo_.substr(echo_.size() - 9), "\r\n\r0> \x1b[K");
    // Sorted by their bytes, down the first column first: the first row holds
    // the first name and those that open the second and third columns.
    std::vector<std::string> names;
    for (int i = 0; i < command_count; i++) names.push_back(command_table[i].name);
    std::sort(names.begin(), names.end());
    auto column = [](const std::string &name) { return name + std::string(7 - name.size(), ' '); };
    std::string first_row = "\r\n" + column(names[0]) + column(names[(size_t)rows]) + names[2 * (size_t)rows] + "\r\n";
    EXPECT_EQ(echo_.substr(0, first_row.size()), first_row) << ::testing::PrintToString(echo_);
    EXPECT_EQ(first_row.substr(0, 5), "\r\n%  ");
}

TEST_F(LineEditorTest, CompletionThatWouldOverfillTheLineRings) {
    std::string text(251, '1');
    type(text + " fa");
    echo_.clear();
    type("<Tab>");
    EXPECT_EQ(echo_, "\a");
    EXPECT_EQ(line(), text + " fa");
}

TEST_F(LineEditorTest, CompletionTakesTheNamesGiven) {
    edit_set_command_names({"ALPHA", "BETA"});
    type("al<Tab>");
    EXPECT_EQ(line(), "alpha ");
}

// ---- F1 on a word ----------------------------------------------------------

TEST_F(LineEditorTest, CommandAtTheCursor) {
    struct {
        const char *keys;
        const char *command;
    } cases[] = {
        {"2 SQRT", "SQRT"},
        {"2 sqrt ", "SQRT"},
        {"2 sqrt  ", ""},
        {"sqrt 2<Home>", "SQRT"},
        {"sqrt 2<Home><Right>", "SQRT"},
        {"sqrt 2<End><Left>", ""},
        {"2 3+", "+"},
        {"2 3 \\", "\\"},
        {"12", ""},
        {"2 SQRTX", ""},
        {"", ""},
        {"pv fv<Home><Right><Right>", "PV"},
        {"1 e", "E"},
        {"dup<Home><Right><Ins>", "DUP"},
    };
    for (const auto &c : cases) {
        start(255);
        type(std::string("<Esc>") + c.keys);
        EXPECT_EQ(edit_command_at_cursor(&edit_), c.command) << c.keys;
    }
}
}  // namespace
