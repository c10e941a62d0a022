// Finding the help file and the viewer for F1, and running the viewer with
// fork and exec: the search order, PAGER split into words without a shell,
// a program that cannot start giving way to the next one, less and more
// started at a command's entry; and which terminals, known by their
// environment, rewrap their rows on a resize.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <regex.h>
#include <vector>

#include "platform/launcher.h"
#include "platform/terminal.h"
#include "shell/command_table.h"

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

TEST_F(HelpViewerTest, LessAndMoreStartAtTheCommandsEntry) {
    script(dir_ + "/bin/list");
    script(dir_ + "/bin/pager");
    script(dir_ + "/bin/more");
    script(dir_ + "/bin/less");
    setenv("PAGER", "less -R", 1);
    EXPECT_EQ(help_viewers("h.hlp", "SQRT"), (Lists{{dir_ + "/bin/list", "h.hlp"},
                                                    {dir_ + "/bin/less", "-R", "+/^  SQRT  ", "h.hlp"},
                                                    {dir_ + "/bin/less", "+/^  SQRT  ", "h.hlp"},
                                                    {dir_ + "/bin/more", "+/^  SQRT  ", "h.hlp"}}));
    // Known by the program a link runs; other pagers get the file alone.
    ASSERT_EQ(symlink((dir_ + "/bin/less").c_str(), (dir_ + "/bin/pg").c_str()), 0);
    setenv("PAGER", "pg", 1);
    EXPECT_EQ(help_viewers("h.hlp", "DUP")[1], (std::vector<std::string>{dir_ + "/bin/pg", "+/^  DUP  ", "h.hlp"}));
    setenv("PAGER", "pager", 1);
    EXPECT_EQ(help_viewers("h.hlp", "DUP")[1], (std::vector<std::string>{dir_ + "/bin/pager", "h.hlp"}));
}

// Every command's pattern, read as a basic and as an extended regular
// expression (less and more use one or the other), first matches a line
// that describes the command: its line in the list of commands (section 7),
// or for SCI, FIX and PREC the fuller one in the sections before.
TEST(HelpEntryPattern, FindsEveryCommandsEntryInTheHelpFile) {
    std::ifstream in(std::string(NUMBRA_TEST_DATA) + "/../../numbra.hlp");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GT(lines.size(), 100u);
    size_t section = 0, next_section = 0;
    for (size_t l = 0; l < lines.size(); l++) {
        if (lines[l].rfind("7. COMMANDS", 0) == 0) section = l;
        if (lines[l].rfind("8. ", 0) == 0) next_section = l;
    }
    ASSERT_LT(section, next_section);                   // the list of commands is there
    std::vector<std::string> names = {"QUIT", "EXIT"};  // F1 finds them too
    for (int i = 0; i < command_count; i++) names.push_back(command_table[i].name);
    for (const std::string &name : names) {
        std::string pattern = help_entry_pattern(name);
        for (int flags : {0, REG_EXTENDED}) {
            regex_t re;
            ASSERT_EQ(regcomp(&re, pattern.c_str(), flags | REG_NOSUB), 0) << pattern;
            size_t first = lines.size();
            for (size_t l = 0; l < lines.size() && first == lines.size(); l++)
                if (regexec(&re, lines[l].c_str(), 0, nullptr, 0) == 0) first = l;
            regfree(&re);
            ASSERT_LT(first, lines.size()) << name << " not found by " << pattern;
            EXPECT_EQ(lines[first].substr(0, name.size() + 3), "  " + name + " ") << pattern << " flags " << flags;
            EXPECT_LT(first, next_section) << name;
        }
    }
}

}  // namespace

namespace {

// Terminals that rewrap their rows on a resize are known by what they set.
TEST(Terminal, RewrappingTerminalsAreKnownByTheirEnvironment) {
    struct {
        const char *variable;
        const char *value;
        const char *term;
        int rewraps;
    } cases[] = {
        {nullptr, nullptr, "xterm", 0},
        {nullptr, nullptr, "linux", 0},
        {"TMUX", "/tmp/tmux-0/default", "screen", 1},
        {nullptr, nullptr, "tmux-256color", 1},
        {"STY", "1.pts-0.host", "screen", 1},
        {"VTE_VERSION", "7000", "xterm-256color", 1},
        {nullptr, nullptr, "xterm-kitty", 1},
    };
    const char *names[] = {"TMUX", "STY", "VTE_VERSION", "KITTY_WINDOW_ID", "KONSOLE_VERSION", "WT_SESSION", "TERM"};
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char *n : names)
        if (const char *v = std::getenv(n)) saved.push_back({n, v});
    for (const auto &c : cases) {
        for (const char *n : names) unsetenv(n);
        if (c.variable) setenv(c.variable, c.value, 1);
        setenv("TERM", c.term, 1);
        EXPECT_EQ(terminal_rewraps_on_resize(), c.rewraps) << c.term << " " << (c.variable ? c.variable : "");
    }
    for (const char *n : names) unsetenv(n);
    for (const auto &[n, v] : saved) setenv(n.c_str(), v.c_str(), 1);
}

}  // namespace
