// Logarithms, exponentials and powers: the reduction counts and halvings,
// the special arguments, every failure with its message and the stack left
// as it was. Accuracy over many arguments is in function_accuracy_test.cpp.
#include <gtest/gtest.h>

#include "arith/number.h"
#include "arith/precision.h"
#include "functions/exponential.h"
#include "functions/function_support.h"
#include "functions/logarithm.h"
#include "functions/saved_block.h"
#include "support/calculator_fixture.h"

namespace {

class LogExp : public CalculatorTest {};

TEST_F(LogExp, LogarithmReductionCounts) {
    const struct {
        const char *x;
        int16_t counts[5];
    } rows[] = {
        {"2", {5, 15, 14, 14, 17}},
        {"3", {9, 13, 18, 16, 9}},
        {"9.99", {21, 7, 17, 15, 14}},
        {"1.00002", {0, 0, 0, 0, 1}},
        {"10", {0, 0, 0, 0, 0}},
        {"1.0000199", {0, 0, 0, 0, 0}},
        // Just below 1 the series takes x itself: no reduction.
        {"0.99999", {0, 0, 0, 0, 0}},
        {"0.99998", {0, 0, 0, 0, 0}},
    };
    for (const auto &r : rows) {
        ASSERT_TRUE(enter_w0(r.x));
        ASSERT_EQ(work_ln(), 1) << r.x;
        for (int k = 0; k < 5; k++) EXPECT_EQ(ln_reduction_counts[k], r.counts[k]) << r.x << " k=" << k + 1;
    }
    // 0.99997 is reduced as 9.9997 x 10^-1.
    ASSERT_TRUE(enter_w0("0.99997"));
    ASSERT_EQ(work_ln(), 1);
    EXPECT_GT(ln_reduction_counts[0], 0);
}

TEST_F(LogExp, LogarithmSpecialArguments) {
    // LN 1 allocates nothing: it works even when every allocation fails.
    {
        ScopedValue fail_after(saved_block_fail_after, 0);
        ASSERT_TRUE(enter_w0("1"));
        EXPECT_EQ(work_ln(), 1);
        EXPECT_EQ(register_form(2), "0");
    }
    // LN 10 is the table's ln 10 (m = 1, the series adds nothing).
    run("10 LN");
    EXPECT_EQ(stack_snapshot(), (std::vector<std::string>{"0.230258509299404568e1"}));
    stack_top = -1;
    run("1 LOG 10 LOG 100 LOG 1E5 LOG 1E-7 LOG");
    EXPECT_EQ(stack_snapshot(), (std::vector<std::string>{"0", "0.1e1", "0.2e1", "0.5e1", "-0.7e1"}));
}

TEST_F(LogExp, ExponentialHalvings) {
    const struct {
        const char *x;
        int halvings;
    } rows[] = {
        {"0.5", 23}, {"0.9", 24}, {"1.5", 23}, {"-0.5", 23}, {"1E-7", 1}, {"9.9E-8", 0}, {"1E-30", 0}, {"0.1", 20},
    };
    for (const auto &r : rows) {
        ASSERT_TRUE(enter_w0(r.x));
        ASSERT_EQ(work_exp(), 1) << r.x;
        EXPECT_EQ(exp_halvings, r.halvings) << r.x;
    }
}

TEST_F(LogExp, ExactResults) {
    run("0 EXPE 0 EXP10 3 EXP10 -2 EXP10 999999999 EXP10 -999999999 EXP10 -1E9 EXP10");
    EXPECT_EQ(stack_snapshot(),
              (std::vector<std::string>{"0.1e1", "0.1e1", "0.1e4", "0.1e-1", "0.1e1000000000", "0.1e-999999998", "0"}));
    stack_top = -1;
    run("2 10 ^ -2 3 ^ -2 -2 ^ 0 5 ^ 0 -5 ^ 0 0 ^ 7 0 ^ 10 -3 ^");
    EXPECT_EQ(stack_snapshot(),
              (std::vector<std::string>{"0.1024e4", "-0.8e1", "0.25e0", "0", "0", "0", "0.1e1", "0.1e-2"}));
}

TEST_F(LogExp, IntegerArgumentsUseBinaryPowering) {
    // e^1 is e itself (no multiplication), e^-1 its reciprocal.
    run("1 EXPE -1 EXPE");
    EXPECT_EQ(stack_snapshot(), (std::vector<std::string>{"0.271828182845904523e1", "0.367879441171442321e0"}));
}

TEST_F(LogExp, FailuresLeaveTheStack) {
    const struct {
        const char *operands, *command, *message;
    } rows[] = {
        {"0", "LN", "** Zero Argument **\n"},
        {"-1", "LN", "** Negative Argument **\n"},
        {"0", "LOG", "** Zero Argument **\n"},
        {"-100", "LOG", "** Negative Argument **\n"},
        {"1E9", "EXPE", "** Overflow **\n"},
        {"-1E9", "EXPE", "** Overflow **\n"},
        {"1E9", "EXP10", "** Overflow **\n"},
        {"2.5E9", "EXP10", "** Overflow **\n"},
        {"-8 0.5", "^", "** Negative Argument **\n"},
        {"1 1E9", "^", "** Overflow **\n"},
        {"-2 1E10", "^", "** Overflow **\n"},
        // e^2302585093 is 10^1000000000.2...: beyond the exponent range.
        {"2302585093", "EXPE", "** Overflow **\n"},
        {"10 999999999.5", "^", "** Overflow **\n"},
        {"1E500000000 3", "^", "** Overflow **\n"},
        {"9.99E999999999 -2", "^", "** Overflow **\n"},
        {"1E-600000000 -2", "^", ""},
        // 1E-5^200000000 falls below the range: zero; with the exponent
        // negated its reciprocal cannot be formed, which fails silently.
        {"1E-5 -200000000", "^", ""},
    };
    for (const auto &r : rows) {
        stack_top = -1;
        run(std::string("5 ") + r.operands);
        std::vector<std::string> before = stack_snapshot();
        EXPECT_EQ(run(r.command), r.message) << r.operands << " " << r.command;
        EXPECT_EQ(stack_snapshot(), before) << r.operands << " " << r.command;
    }
    // The power falling below the range with a positive exponent is zero.
    stack_top = -1;
    run("1E-5 200000000 ^");
    EXPECT_EQ(stack_snapshot(), (std::vector<std::string>{"0"}));
}

TEST_F(LogExp, PowerRoundsHalfUp) {
    // 2^0.5 = 1.41421356237309504880...: the 19th digit 8 rounds the 18th up.
    run("2 0.5 ^");
    EXPECT_EQ(stack_snapshot(), (std::vector<std::string>{"0.141421356237309505e1"}));
    stack_top = -1;
    // 3^-1 = 0.333...: rounds down; 3 \ and 3 -1 ^ agree.
    run("3 -1 ^ 3 \\");
    EXPECT_EQ(stack_snapshot(), (std::vector<std::string>{"0.333333333333333333e0", "0.333333333333333333e0"}));
}

}  // namespace
