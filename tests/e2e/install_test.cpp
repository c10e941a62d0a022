// Installation into a prefix of its own: cmake --install lays down the
// program, the help file and the manual page; the installed program runs,
// finds its help file when F1 is pressed in a directory that has none, and
// `man numbra` finds the page once the prefix's bin is on PATH.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

#include "support/e2e_support.h"
#include "support/pty_session.h"

namespace {

void write_file(const std::string &path, const std::string &text, mode_t mode) {
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
}

std::string real_path(const std::string &path) {
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? buf : "";
}

std::string build_dir() {
    std::string binary = NUMBRA_BINARY;
    return binary.substr(0, binary.rfind('/'));
}

std::string source_file(const std::string &name) { return std::string(NUMBRA_TEST_DATA) + "/../../" + name; }

// The prefix the build was configured with; its help file, when one is
// installed there, is found before the one beside the program.
std::string configured_prefix() {
    std::istringstream cache(read_file(build_dir() + "/CMakeCache.txt"));
    const std::string key = "CMAKE_INSTALL_PREFIX:PATH=";
    for (std::string line; std::getline(cache, line);)
        if (line.rfind(key, 0) == 0) return line.substr(key.size());
    return "";
}

class InstallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = new_temp_dir();
        ASSERT_FALSE(dir_.empty());
        prefix_ = dir_ + "/prefix";
        work_ = dir_ + "/work";
        mkdir(work_.c_str(), 0755);
        int status = -1;
        std::string said = output_of("cmake --install '" + build_dir() + "' --prefix '" + prefix_ + "'", &status);
        ASSERT_EQ(status, 0) << said;
    }
    void TearDown() override {
        s_.end();
        remove_temp_dir(dir_);
    }
    std::string dir_, prefix_, work_;
    PtySession s_;
};

TEST_F(InstallTest, LaysDownProgramHelpFileAndManualPage) {
    struct stat st;
    ASSERT_EQ(stat((prefix_ + "/bin/numbra").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    EXPECT_EQ(read_file(prefix_ + "/share/numbra/numbra.hlp"), read_file(source_file("numbra.hlp")));
    EXPECT_EQ(read_file(prefix_ + "/share/man/man1/numbra.1"), read_file(source_file("numbra.1")));
}

TEST_F(InstallTest, InstalledProgramRunsPipedAndLeavesNoFiles) {
    int status = -1;
    std::string out = output_of("cd '" + work_ + "' && printf '2 SQRT\\n' | '" + prefix_ + "/bin/numbra'", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("\n0> 2 SQRT\n     1.41\n1> "), std::string::npos) << out;
    EXPECT_FALSE(path_exists(work_ + "/STACK.VAR"));
    EXPECT_FALSE(path_exists(work_ + "/REG.VAR"));
}

TEST_F(InstallTest, F1InADirectoryWithoutHelpFileShowsTheInstalledOne) {
    // A viewer "list" along PATH that notes the file it was given.
    mkdir((dir_ + "/viewer").c_str(), 0755);
    std::string note = dir_ + "/viewer/shown";
    write_file(dir_ + "/viewer/list", "#!/bin/sh\nprintf '%s' \"$1\" > '" + note + "'\n", 0755);
    ASSERT_TRUE(s_.start(prefix_ + "/bin/numbra", work_,
                         {"TERM=xterm", "PATH=" + dir_ + "/viewer:/usr/bin:/bin", "HOME=" + dir_}));
    ASSERT_TRUE(s_.wait_for("0> "));
    ASSERT_TRUE(s_.send("\x1bOP"));
    long deadline = pty_now_ms() + 10000;
    while (!path_exists(note) && pty_now_ms() < deadline) s_.read_some(20);
    ASSERT_TRUE(s_.send("QUIT\r"));
    EXPECT_EQ(s_.finish(), 0);

    std::string shown = read_file(note);
    ASSERT_NE(shown, "") << "the viewer never ran";
    EXPECT_EQ(read_file(shown), read_file(source_file("numbra.hlp")));
    std::string configured = configured_prefix() + "/share/numbra/numbra.hlp";
    if (real_path(shown) != real_path(configured)) {
        EXPECT_EQ(real_path(shown), real_path(prefix_ + "/share/numbra/numbra.hlp"));
    }
}

TEST_F(InstallTest, ManFindsThePageThroughPath) {
    if (std::system("command -v man >/dev/null 2>&1") != 0) GTEST_SKIP() << "man is not installed";
    int status = -1;
    std::string found = output_of("env -u MANPATH PATH='" + prefix_ + "/bin:/usr/bin:/bin' man -w numbra", &status);
    EXPECT_EQ(status, 0) << found;
    EXPECT_EQ(real_path(found.substr(0, found.find('\n'))), real_path(prefix_ + "/share/man/man1/numbra.1"));
}

}  // namespace
