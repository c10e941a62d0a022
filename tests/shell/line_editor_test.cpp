// The line editor fed one key at a time: the line, the cursor position and
// every byte echoed are checked exactly, with the history ring and the
// insert mode reset before each test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/keys.h"
#include "shell/line_editor.h"
#include "support/scoped_settings.h"

namespace {
// Keys written as text: plain characters stand for themselves, <Name> for
// the keys below (codes as read_edit_key gives them).
struct KeyName {
    const char *name;
    int key;
};
const KeyName key_names[] = {
    {"Enter", key_enter}, {"Home", key_home},   {"End", key_end},     {"Left", key_left},
    {"Right", key_right}, {"Up", key_up},       {"Down", key_down},   {"Ins", key_insert},
    {"Del", key_delete},  {"BS", key_backspace}, {"Esc", key_ctrl_x}, {"^X", key_ctrl_x},
    {"^A", key_ctrl_a},   {"^B", key_ctrl_b},   {"^E", key_ctrl_e},   {"^R", key_ctrl_r},
    {"F1", key_f1},       {"^C", 0x03},         {"Tab", 0x09},        {"F5", 0x3F00},
    {"LF", 0x0A},         {"Hi", 0xE9},
};

std::vector<int> keys_of(const std::string &text) {
    std::vector<int> keys;
    for (size_t i = 0; i < text.size(); i++) {
        size_t close = text.find('>', i);
        if (text[i] == '<' && close != std::string::npos && close > i + 1) {
            std::string name = text.substr(i + 1, close - i - 1);
            bool known = false;
            for (const KeyName &k : key_names)
                if (name == k.name) keys.push_back(k.key), known = true;
            if (known) {
                i = close;
                continue;
            }
        }
        keys.push_back((unsigned char)text[i]);
    }
    return keys;
}

class LineEditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        insert_mode = 0;
        std::memset(history, 0, sizeof history);
        history_index = 0;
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
    {"keys without action echo nothing", "a<^C>b<Tab>c<F5><LF><Hi>", "abc", 3, "abc"},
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
    EXPECT_STREQ(history[history_index], "2 3+");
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
    EXPECT_EQ(echo_, "345" "\b \b\b \b\b \b" "12" "\b \b\b \b" "345");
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
    EXPECT_EQ(echo_, "ab\b \b\b \b" "2 3 +" "\n\r");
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
    EXPECT_STREQ(history[history_index], "19");
}
}  // namespace
