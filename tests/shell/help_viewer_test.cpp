// Finding the help file and the viewer for F1, and running the viewer with
// fork and exec: the search order, PAGER split into words without a shell,
// a program that cannot start giving way to the next one.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/launcher.h"

namespace {

class HelpViewerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char path[] = "/tmp/numbra-help-XXXXXX";
        ASSERT_NE(mkdtemp(path), nullptr);
        dir_ = path;
        char old[4096];
        ASSERT_NE(getcwd(old, sizeof old), nullptr);
        old_dir_ = old;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        mkdir("bin", 0755);
        save("PATH", &old_path_);
        save("PAGER", &old_pager_);
        setenv("PATH", (dir_ + "/bin").c_str(), 1);
        unsetenv("PAGER");
    }
    void TearDown() override {
        restore("PATH", old_path_);
        restore("PAGER", old_pager_);
        (void)chdir(old_dir_.c_str());
        (void)system(("rm -rf '" + dir_ + "'").c_str());
    }
    static void save(const char *name, std::string *value) {
        const char *v = std::getenv(name);
        *value = v ? v : "\x01unset";
    }
    static void restore(const char *name, const std::string &value) {
        if (value == "\x01unset")
            unsetenv(name);
        else
            setenv(name, value.c_str(), 1);
    }
    static void script(const std::string &path, const std::string &body = "exit 0") {
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        chmod(path.c_str(), 0755);
    }

    std::string dir_, old_dir_, old_path_, old_pager_;
};

using Lists = std::vector<std::vector<std::string>>;

TEST_F(HelpViewerTest, HelpFileInTheCurrentDirectoryComesFirst) {
    std::ofstream("numbra.hlp") << "help\n";
    EXPECT_EQ(find_help_file(), "numbra.hlp");
}

// Nowhere (not here, not beside this test program, not installed): F1 says so.
TEST_F(HelpViewerTest, MissingHelpFileGivesNoName) {
    struct stat st;
    if (stat(NUMBRA_DATADIR "/numbra.hlp", &st) == 0) GTEST_SKIP() << "numbra is installed here";
    EXPECT_EQ(find_help_file(), "");
}

TEST_F(HelpViewerTest, ListAlongPathThenPagerWords) {
    script(dir_ + "/bin/list");
    script(dir_ + "/bin/pager");
    setenv("PAGER", "pager  -R\t-X", 1);
    EXPECT_EQ(help_viewers("h.hlp"),
              (Lists{{dir_ + "/bin/list", "h.hlp"}, {dir_ + "/bin/pager", "-R", "-X", "h.hlp"}}));
}

// A program named list in the current directory (which someone else may be
// able to write to) is never run unless PATH itself names that directory.
TEST_F(HelpViewerTest, ListInTheCurrentDirectoryOnlyWherePathNamesIt) {
    script("list");
    EXPECT_TRUE(help_viewers("numbra.hlp").empty());
    script(dir_ + "/bin/list");
    EXPECT_EQ(help_viewers("numbra.hlp"), (Lists{{dir_ + "/bin/list", "numbra.hlp"}}));
    setenv("PATH", (":" + dir_ + "/bin").c_str(), 1);
    EXPECT_EQ(help_viewers("numbra.hlp"), (Lists{{"./list", "numbra.hlp"}}));
}

TEST_F(HelpViewerTest, LessThenMoreWhenNoListOrPager) {
    script(dir_ + "/bin/more");
    script(dir_ + "/bin/less");
    setenv("PAGER", "no-such-pager", 1);
    EXPECT_EQ(help_viewers("x"), (Lists{{dir_ + "/bin/less", "x"}, {dir_ + "/bin/more", "x"}}));
}

TEST_F(HelpViewerTest, PagerWithASlashAndNothingFound) {
    script("mypager");
    setenv("PAGER", "./mypager", 1);
    EXPECT_EQ(help_viewers("x"), (Lists{{"./mypager", "x"}}));
    unsetenv("PAGER");
    EXPECT_TRUE(help_viewers("x").empty());
}

TEST_F(HelpViewerTest, NonExecutableAndDirectoryAreNoViewers) {
    std::ofstream(dir_ + "/bin/list") << "text\n";
    mkdir((dir_ + "/bin/less").c_str(), 0755);
    EXPECT_TRUE(help_viewers("x").empty());
}

TEST_F(HelpViewerTest, EmptyPathEntryIsTheCurrentDirectory) {
    script("more");
    setenv("PATH", (":" + dir_ + "/bin").c_str(), 1);
    EXPECT_EQ(find_program("more"), "./more");
    EXPECT_EQ(find_program("absent"), "");
}

TEST_F(HelpViewerTest, FirstProgramThatStartsRuns) {
    script("viewer", "printf '%s|' \"$@\" > ran.txt");
    EXPECT_EQ(run_and_wait({{dir_ + "/missing", "a"}, {dir_ + "/viewer", "a b;c", "$HOME"}}), 1);
    std::ifstream in("ran.txt");
    std::string ran;
    std::getline(in, ran);
    EXPECT_EQ(ran, "a b;c|$HOME|");  // arguments reach it untouched by any shell
    EXPECT_EQ(run_and_wait({{dir_ + "/missing"}}), 0);
    EXPECT_EQ(run_and_wait({}), 0);
}

TEST_F(HelpViewerTest, KeyboardInterruptDuringTheViewerIsTheViewers) {
    // The viewer's Ctrl-C reaches the whole foreground group; the calculator
    // must not end on it.
    script("viewer", "kill -INT $PPID; kill -QUIT $PPID; exit 0");
    EXPECT_EQ(run_and_wait({{dir_ + "/viewer"}}), 1);
    struct sigaction now;
    sigaction(SIGINT, nullptr, &now);
    EXPECT_NE(now.sa_handler, SIG_IGN);  // the old disposition is back
}

}  // namespace
