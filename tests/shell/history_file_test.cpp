// The history file read at start-up: the last ten lines fill the editor's
// ring as if typed (bytes the editor never accepts dropped), and a file past
// its cap is cut back to its last lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "shell/history_file.h"
#include "shell/line_editor.h"

namespace {

class HistoryFile : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/numbra-history-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/history";
        setenv("NUMBRA_HISTORY", path_.c_str(), 1);
        editor = EditorState{};
    }
    void TearDown() override {
        unsetenv("NUMBRA_HISTORY");
        unlink(path_.c_str());
        rmdir(dir_.c_str());
    }
    std::string contents() {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir_, path_;
};

}  // namespace

TEST_F(HistoryFile, LastTenLinesFillTheRingOldestFirst) {
    std::ofstream(path_) << "old\n1\n2\n3\n\n   \n\x01"
                            "5\xff\n6\n7\n8\n9\n10\n11\n12";
    history_file_load();
    // The blank lines count among the last ten but are not put in the ring.
    EXPECT_STREQ(editor.history[editor.history_index], "12");
    const char *expected[] = {"12", "11", "10", "9", "8", "7", "6", "5"};
    for (int i = 0; i < 8; i++)
        EXPECT_STREQ(editor.history[(editor.history_index + history_slots - i) % history_slots], expected[i]) << i;
    EXPECT_STREQ(editor.history[(editor.history_index + history_slots - 8) % history_slots], "");
}

TEST_F(HistoryFile, FilePastItsCapIsCutBackToItsLastLines) {
    std::string text, kept;
    for (int i = 1; i <= history_file_cap + 500; i++) {
        std::string line = std::to_string(i) + " DUP\n";
        text += line;
        if (i > 500) kept += line;
    }
    std::ofstream(path_) << text;
    history_file_load();
    EXPECT_EQ(contents(), kept);
    EXPECT_STREQ(editor.history[editor.history_index], (std::to_string(history_file_cap + 500) + " DUP").c_str());
    history_file_append("7 8 +");
    history_file_append(" \t ");
    EXPECT_EQ(contents(), kept + "7 8 +\n");
}

TEST_F(HistoryFile, EmptyNameTurnsTheFileOff) {
    setenv("NUMBRA_HISTORY", "", 1);
    EXPECT_EQ(history_file_path(), "");
    history_file_append("1 2 +");
    history_file_load();
    EXPECT_STREQ(editor.history[editor.history_index], "");
}
