/*
 * Runs the calculator inside the test process, with a temporary directory as the current one from
 * start-up to shutdown. The helpers empty output_ before and after their work, so each returns
 * only the text its own call printed.
 */
#include "support/calculator_fixture.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

#include "arith/number.h"
#include "io/number_display.h"
#include "shell/command_loop.h"

static void remove_dir(const std::string &dir) {
    std::string command = "rm -rf '" + dir + "'";
    if (std::system(command.c_str()) != 0) {
    }
}

void CalculatorTest::SetUp() {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_dir_ = cwd;
    char path[] = "/tmp/numbra-unit-XXXXXX";
    ASSERT_NE(mkdtemp(path), nullptr);
    dir_ = path;
    ASSERT_EQ(chdir(path), 0);
    ASSERT_EQ(calculator_startup(), 1);
}

void CalculatorTest::TearDown() {
    output_.clear();
    (void)calculator_shutdown();
    // The old directory becomes current again before the temporary one is deleted.
    if (chdir(old_dir_.c_str()) != 0) {
    }
    remove_dir(dir_);
}

std::string CalculatorTest::run(const std::string &line) {
    output_.clear();
    (void)run_line(line.c_str());
    std::string out = output_;
    output_.clear();
    return out;
}

std::string CalculatorTest::level_sci(int k) {
    // With stack_top at 2, k = 2 shows entry 0 and k = 3 gives "(none)".
    if (stack_top - k < 0) return "(none)";
    ScopedValue scientific(sci_mode, 1);
    output_.clear();
    work_from_stack(stack_top - k, 0);
    display_number();
    std::string out = output_;
    output_.clear();
    return out;
}

std::string CalculatorTest::top_sci() { return level_sci(0); }
