// Integer part, fraction part and half-up rounding to n significant digits.
#include <gtest/gtest.h>

#include "arith/int_fract_round.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "support/number_forms.h"
#include "support/scoped_settings.h"

namespace {

// Register forms show every digit in use, trailing zeros included: rounding leaves them.
std::string apply(const char *typed, int (*routine)()) {
    // The routine works on W0 in place, so each call has to enter the number again.
    if (!enter_w0(typed)) return "parse";
    return routine() ? register_form(0) : "fail";
}

}  // namespace

// The integer part cuts toward zero and both parts keep the sign: -2.7 splits into -2 and -0.7. A
// part with nothing in it is a plain 0.
TEST(IntFractRound, IntegerAndFractionParts) {
    CapturedOutput sink;
    struct {
        const char *x, *integer, *fraction;
    } rows[] = {
        {"2.7", "0.2e1", "0.7e0"}, {"-2.7", "-0.2e1", "-0.7e0"}, {"0.5", "0", "0.5e0"},
        {"12", "0.12e2", "0"},     {"120.5", "0.12e3", "0.5e0"}, {"100.25", "0.1e3", "0.25e0"},
        {"0", "0", "0"},           {"1E-20", "0", "0.1e-19"},    {"1E30", "0.1e31", "0"},
    };
    for (auto &r : rows) {
        EXPECT_EQ(apply(r.x, work_integer_part), r.integer) << r.x;
        EXPECT_EQ(apply(r.x, work_fraction_part), r.fraction) << r.x;
    }
}

// Half a unit of the last kept digit is added to the magnitude, then the rest is cut: 1.2355 +
// 0.005 = 1.2405 gives 1.24, while 1.2345 reaches only 1.2395 and gives 1.23. The result has
// exactly n digits, so 1.2 becomes 0.120e1 and 9.996 carries into 0.100e2.
TEST(IntFractRound, RoundHalfUpToDigits) {
    CapturedOutput sink;
    struct {
        const char *x;
        int n;
        const char *expected;
    } rows[] = {
        {"1.2345", 3, "0.123e1"}, {"1.2355", 3, "0.124e1"}, {"-1.2355", 3, "-0.124e1"},
        {"9.996", 3, "0.100e2"},  {"1.2", 3, "0.120e1"},    {"0.99999", 1, "0.1e1"},
    };
    for (auto &r : rows) {
        ASSERT_TRUE(enter_w0(r.x));
        ASSERT_EQ(work_round(0, r.n), 1);
        EXPECT_EQ(register_form(0), r.expected) << r.x;
        EXPECT_EQ(register_form(2), r.expected) << r.x;
    }
}

TEST(IntFractRound, RoundInW2LeavesTheUnroundedValueInW0) {
    CapturedOutput sink;
    ASSERT_TRUE(enter_w0("1.2355"));
    work_copy(0, 2);
    // With W0 emptied first, the value found there afterwards can only have come from work_round.
    work_clear(0);
    ASSERT_EQ(work_round(2, 3), 1);
    EXPECT_EQ(register_form(2), "0.124e1");
    EXPECT_EQ(register_form(0), "0.12355e1");  // copied in to be rounded up
    EXPECT_EQ(register_form(1), "0.5e-2");     // the half unit
}

TEST(IntFractRound, RoundingUpAtTheTopOfTheRangeOverflows) {
    CapturedOutput sink;
    // Rounding 0.999e1000000000 to one digit carries into 0.1e1000000001, so the call must fail.
    ASSERT_TRUE(enter_w0("9.99E999999999"));
    EXPECT_EQ(work_round(0, 1), 0);
    EXPECT_EQ(sink.text, "** Overflow **\n");
}
