#include "support/calculator_fixture.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

#include "arith/number.h"
#include "arith/precision.h"
#include "io/number_display.h"
#include "platform/console.h"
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
    console_capture(&output_);
    ASSERT_EQ(calculator_startup(), 1);
}

void CalculatorTest::TearDown() {
    output_.clear();
    (void)calculator_shutdown();
    console_capture(nullptr);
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
    if (stack_top - k < 0) return "(none)";
    int16_t saved = sci_mode;
    sci_mode = 1;
    output_.clear();
    work_from_stack(stack_top - k, 0);
    display_number();
    sci_mode = saved;
    std::string out = output_;
    output_.clear();
    return out;
}

std::string CalculatorTest::top_sci() { return level_sci(0); }

std::string stored_form(int k) {
    const WorkRegister &w = work_register(k);
    int n = w.count < precision ? w.count : precision;
    while (n > 0 && w.digits[n - 1] == 0) n--;
    if (n == 0) return "0";
    std::string s = w.sign == sign_minus ? "-0." : "0.";
    for (int i = 0; i < n; i++) s += (char)('0' + w.digits[i]);
    return s + "e" + std::to_string(w.exponent);
}
