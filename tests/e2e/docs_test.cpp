// The documents stay true: the manual page renders without a warning, and
// the session shown in README.md is what the program prints when the same
// lines are piped into it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "support/e2e_support.h"

namespace {

std::string repo_file(const std::string &name) {
    std::ifstream in(std::string(NUMBRA_TEST_DATA) + "/../../" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool have_program(const char *name) {
    std::string check = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(check.c_str()) == 0;
}

std::string man_page_path() { return std::string(NUMBRA_TEST_DATA) + "/../../numbra.1"; }

TEST(ManPage, GroffRendersItWithoutWarnings) {
    if (!have_program("groff")) GTEST_SKIP() << "groff is not installed (.ci/run installs it)";
    int status = -1;
    std::string said = output_of("groff -man -ww -z '" + man_page_path() + "'", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(said, "");
}

TEST(ManPage, ManRendersItWithoutWarnings) {
    if (!have_program("man")) GTEST_SKIP() << "man is not installed (.ci/run installs it)";
    int status = -1;
    std::string said = output_of("MANWIDTH=80 man --warnings -l '" + man_page_path() + "' >/dev/null", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(said, "");
    // Its first lines are the page's name, section and synopsis.
    std::string page = output_of("MANWIDTH=80 man -l '" + man_page_path() + "'", &status);
    EXPECT_EQ(page.rfind("NUMBRA(1)", 0), 0u) << page.substr(0, 200);
    EXPECT_NE(page.find("numbra [--help | --version]"), std::string::npos);
}

// The transcript between the two markers of README.md: the lines after each
// prompt are the input, the whole block the expected output.
TEST(Readme, SessionIsWhatThePipedProgramPrints) {
    std::string readme = repo_file("README.md");
    const std::string begin = "<!-- transcript begin -->\n```\n", end = "```\n<!-- transcript end -->";
    size_t from = readme.find(begin), to = readme.find(end);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    from += begin.size();
    ASSERT_LT(from, to);
    std::string shown = readme.substr(from, to - from);

    std::string input;
    std::istringstream lines(shown);
    for (std::string line; std::getline(lines, line);) {
        size_t digits = line.find_first_not_of("0123456789");
        if (digits > 0 && digits != std::string::npos && line.compare(digits, 2, "> ") == 0)
            input += line.substr(digits + 2) + "\n";
    }
    ASSERT_NE(input, "");
    RunResult r = run_numbra(input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, shown);
    EXPECT_EQ(r.err, "");
}

TEST(Readme, KeepsTheSetUpCommands) {
    std::string readme = repo_file("README.md");
    EXPECT_NE(readme.find("    cmake -S . -B build && cmake --build build -j && ./build/numbra\n"), std::string::npos);
    EXPECT_NE(readme.find("    cmake -S . -B build && cmake --build build -j && ctest --test-dir build "
                          "--output-on-failure\n"),
              std::string::npos);
    EXPECT_NE(readme.find("printf '2 SQRT\\n' | numbra"), std::string::npos);
    EXPECT_NE(readme.find("man numbra"), std::string::npos);
}

}  // namespace
