// LASTX, DEPTH and the engineering display: the last x is the top operand of
// the latest operator or function command that succeeded, pushed cut to the
// precision; DEPTH pushes the depth; ENG shows every stored digit with an
// exponent that is a multiple of three, and SCI and FIX leave it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "arith/number.h"
#include "io/number_display.h"
#include "support/calculator_fixture.h"

namespace {

class LastXDepthEng : public CalculatorTest {};

struct LastXCase {
    const char *line;
    const char *printed;  // what the line prints
    int depth;            // the stack depth after it
    const char *top;      // the top after it, in scientific display
};

}  // namespace

TEST_F(LastXDepthEng, LastXIsTheTopOperandOfTheLatestSucceededCommand) {
    const LastXCase cases[] = {
        {"LASTX", "** No last x **\n", 0, "(none)"},
        {"PI E LASTX", "** No last x **\n", 2, " 2.71828 18284 59045 23 e0"},  // constants take no operand
        {"3 4 + LASTX", "", 2, " 4.0 e0"},
        {"9 SQRT 2 0 / LASTX", "** Divide by zero **\n", 4, " 9.0 e0"},  // a failed command keeps the old one
        {"5 CHS LASTX", "", 2, " 5.0 e0"},
        {"-5 ABS LASTX", "", 2, "-5.0 e0"},
        {"7 0 MOD LASTX", "", 2, " 0.0 e-1"},
        {"3 SQRT 5 SWAP DUP DROP 1 RCL DROP LASTX", "", 3, " 3.0 e0"},  // stack and register commands do not count
        {"2 10 ^ LASTX", "", 2, " 1.0 e1"},
        {"40 PREC 1 3 / 1 + 18 PREC LASTX", "", 2, " 1.0 e0"},
        {"40 PREC 1 3 / SQR 18 PREC LASTX", "", 2, " 3.33333 33333 33333 33 e-1"},  // cut to the precision
    };
    for (const LastXCase &c : cases) {
        ASSERT_EQ(run("CLST 18 PREC"), "");
        // Each case starts without a last x only where it says so: the first two.
        EXPECT_EQ(run(c.line), c.printed) << c.line;
        EXPECT_EQ(stack_top + 1, c.depth) << c.line;
        EXPECT_EQ(top_sci(), c.top) << c.line;
    }
}

TEST_F(LastXDepthEng, DepthPushesTheNumberOfEntries) {
    EXPECT_EQ(run("DEPTH"), "");
    EXPECT_EQ(top_sci(), " 0.0 e-1");
    run("5 6 7 DEPTH");
    EXPECT_EQ(top_sci(), " 4.0 e0");
    EXPECT_EQ(stack_top, 4);
    run("DEPTH DEPTH -");
    EXPECT_EQ(top_sci(), "-1.0 e0");
    EXPECT_EQ(number_entered, 1);  // commands leave the entry flag alone
}

TEST_F(LastXDepthEng, EngineeringDisplayTable) {
    std::ifstream in(std::string(NUMBRA_TEST_DATA) + "/eng_display.txt");
    ASSERT_TRUE(in);
    ScopedValue engineering(sci_mode, 2);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string digits, sign;
        int32_t exponent;
        fields >> digits >> exponent >> sign;
        std::string expected = line.substr(line.find('|') + 1);
        expected.pop_back();
        if (digits == "_")
            work_clear(0);
        else
            set_register(0, digits, exponent, sign == "-" ? sign_minus : sign_plus);
        output_.clear();
        display_number();
        EXPECT_EQ(output_, expected) << line;
        n++;
    }
    EXPECT_GE(n, 15);
}

TEST_F(LastXDepthEng, SciAndFixLeaveEngineering) {
    EXPECT_EQ(run("ENG 12345"), "");
    EXPECT_EQ(sci_mode, 2);
    run("SCI");
    EXPECT_EQ(sci_mode, 1);
    run("ENG 3 FIX DROP");
    EXPECT_EQ(sci_mode, 0);
    EXPECT_EQ(fix_decimals, 3);
    run("ENG FIX");  // with the stack empty now: the decimals stay
    EXPECT_EQ(sci_mode, 0);
    EXPECT_EQ(fix_decimals, 3);
}
