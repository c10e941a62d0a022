// Integer part, fraction part and half-up rounding to n significant digits.
#include <gtest/gtest.h>

#include "arith/int_fract_round.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "io/number_entry.h"
#include "platform/console.h"
#include "support/calculator_fixture.h"

namespace {

std::string model(int k) {
    // Every digit in use, trailing zeros included: rounding leaves them.
    const WorkRegister &w = work_register(k);
    if (w.count == 0) return "0";
    std::string s = w.sign == sign_minus ? "-0." : "0.";
    for (int i = 0; i < w.count; i++) s += (char)('0' + w.digits[i]);
    return s + "e" + std::to_string(w.exponent);
}

std::string apply(const char *typed, int (*routine)()) {
    if (parse_number(typed) != 1) return "parse";
    return routine() ? model(0) : "fail";
}

}  // namespace

TEST(IntFractRound, IntegerAndFractionParts) {
    std::string sink;
    console_capture(&sink);
    set_precision(18);
    struct {
        const char *x, *integer, *fraction;
    } rows[] = {
        {"2.7", "0.2e1", "0.7e0"},   {"-2.7", "-0.2e1", "-0.7e0"}, {"0.5", "0", "0.5e0"},
        {"12", "0.12e2", "0"},       {"120.5", "0.12e3", "0.5e0"}, {"100.25", "0.1e3", "0.25e0"},
        {"0", "0", "0"},             {"1E-20", "0", "0.1e-19"},    {"1E30", "0.1e31", "0"},
    };
    for (auto &r : rows) {
        EXPECT_EQ(apply(r.x, work_integer_part), r.integer) << r.x;
        EXPECT_EQ(apply(r.x, work_fraction_part), r.fraction) << r.x;
    }
    console_capture(nullptr);
}

TEST(IntFractRound, RoundHalfUpToDigits) {
    std::string sink;
    console_capture(&sink);
    set_precision(18);
    struct {
        const char *x;
        int n;
        const char *expected;
    } rows[] = {
        {"1.2345", 3, "0.123e1"}, {"1.2355", 3, "0.124e1"}, {"-1.2355", 3, "-0.124e1"},
        {"9.996", 3, "0.100e2"},  {"1.2", 3, "0.120e1"},    {"0.99999", 1, "0.1e1"},
    };
    for (auto &r : rows) {
        ASSERT_EQ(parse_number(r.x), 1);
        ASSERT_EQ(work_round(0, r.n), 1);
        EXPECT_EQ(model(0), r.expected) << r.x;
        EXPECT_EQ(model(2), r.expected) << r.x;
    }
    console_capture(nullptr);
}

TEST(IntFractRound, RoundInW2LeavesTheUnroundedValueInW0) {
    std::string sink;
    console_capture(&sink);
    set_precision(18);
    ASSERT_EQ(parse_number("1.2355"), 1);
    work_copy(0, 2);
    work_clear(0);
    ASSERT_EQ(work_round(2, 3), 1);
    EXPECT_EQ(model(2), "0.124e1");
    EXPECT_EQ(model(0), "0.12355e1");  // copied in to be rounded up
    EXPECT_EQ(model(1), "0.5e-2");     // the half unit
    console_capture(nullptr);
}

TEST(IntFractRound, RoundingUpAtTheTopOfTheRangeOverflows) {
    std::string sink;
    console_capture(&sink);
    set_precision(18);
    ASSERT_EQ(parse_number("9.99E999999999"), 1);
    EXPECT_EQ(work_round(0, 1), 0);
    EXPECT_EQ(sink, "** Overflow **\n");
    console_capture(nullptr);
}
