// The plain form of a number for programs, in each display mode: the same
// digits as the display, without sign column, blanks or separators, and
// with the exponent written as e-5. Engineering notation (display mode 2)
// keeps the exponent a multiple of three.
#include <gtest/gtest.h>

#include "arith/number.h"
#include "io/number_display.h"
#include "support/calculator_fixture.h"

namespace {

class PlainDisplay : public CalculatorTest {
  protected:
    // Pushes the number (a line of input), then prints the top in plain form.
    std::string plain(const std::string &line, int mode) {
        (void)run("CLST " + line);
        sci_mode = (int16_t)mode;
        output_.clear();
        work_from_stack(stack_top, 0);
        display_number_plain();
        return output_;
    }
};

struct PlainCase {
    const char *line;
    int mode;  // 0 fixed, 1 scientific, 2 engineering
    const char *expected;
};

}  // namespace

TEST_F(PlainDisplay, EachModeAsTheDisplayShowsIt) {
    const PlainCase cases[] = {
        {"1234567.891", 0, "1234567.89"},
        {"0.004 CHS", 0, "0.00"},
        {"0.005 CHS", 0, "-0.01"},
        {"0 FIX 2.5", 0, "3"},
        {"0 FIX 0", 0, "0"},
        {"3 FIX 0.0001", 0, "0.000"},
        {"12345", 1, "1.2345e4"},
        {"0.00000015 CHS", 1, "-1.5e-7"},
        {"0", 1, "0.0e-1"},
        {"5", 1, "5.0e0"},
        {"12345", 2, "12.345e3"},
        {"123456", 2, "123.456e3"},
        {"1234", 2, "1.234e3"},
        {"0.00012", 2, "120.0e-6"},
        {"0.0012 CHS", 2, "-1.2e-3"},
        {"0", 2, "0.0e0"},
        {"1e-1061", 0, "1.0e-1061"},
        {"1e1080", 0, "1.0e1080"},
    };
    for (const PlainCase &c : cases) EXPECT_EQ(plain(c.line, c.mode), c.expected) << c.line << " mode " << c.mode;
}
