// The operator commands on the stack: the frames (too few entries, a failing
// routine leaves the operands), MOD with its signs, its zero divisor and its
// large quotients (against Python's decimal, tools/gen_arith_cases.py), the
// sign commands that edit a record in place, and % at the exponent limits.
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <set>

#include "arith/number.h"
#include "arith/precision.h"
#include "commands/operator_commands.h"
#include "support/arith_cases.h"
#include "support/calculator_fixture.h"

namespace {

// Runs command lines through the fixture, or calls a command directly, and compares both the
// printed text and the exact stored stack records. Most tests walk a table: each row empties the
// stack, runs its line and then reads the stack, which the tests share with the commands through
// stack_top. Comparing records rather than the display exposes a lost digit, a wrong exponent or
// an operand that a refused command failed to leave behind. Precision is shared too, so tests that
// change it set it back to 18.
class OperatorCommands : public CalculatorTest {
  protected:
    // Stack records as stored, every stored digit included.
    std::string top() { return stack_top < 0 ? "(empty)" : stack_record_form(stack_top); }
    // The stack from the bottom, entries separated by blanks.
    std::string stack() {
        std::string s;
        // Index 0 is the bottom entry, and a stack_top of -1 skips the loop, so an empty stack
        // gives "".
        for (int32_t i = 0; i <= stack_top; i++) s += (i ? " " : "") + stack_record_form(i);
        return s;
    }
};

struct Case {
    const char *line;
    const char *printed;  // what the line prints besides the numbers
    // Entries are written as a fraction and an exponent without trailing zeros: 120.5 INT leaves
    // 120, expected as 0.12e3.
    const char *stack;    // the stack afterwards, bottom first
};

}  // namespace

TEST_F(OperatorCommands, FramesAndArithmetic) {
    // Refused rows expect both operands back. 1E500000000 SQR would be 0.1e1000000001, one past
    // the highest exponent accepted, 1000000000.
    const Case cases[] = {
        {"5 +", "", "0.5e1"},
        {"5 -", "", "0.5e1"},
        {"5 *", "", "0.5e1"},
        {"5 /", "", "0.5e1"},
        {"5 %", "", "0.5e1"},
        {"5 MOD", "", "0.5e1"},
        {"SQR INT FRACT CHS ABS", "", ""},
        {"2 3 +", "", "0.5e1"},
        {"2 3 -", "", "-0.1e1"},
        {"-3 4 *", "", "-0.12e2"},
        {"-6 -3 /", "", "0.2e1"},
        {"5 0 /", "** Divide by zero **\n", "0.5e1 0"},
        {"0 0 /", "** Divide by zero **\n", "0 0"},
        {"1E999999999 1E-5 /", "** Overflow **\n", "0.1e1000000000 0.1e-4"},
        {"1E500000000 1E500000000 *", "** Overflow **\n", "0.1e500000001 0.1e500000001"},
        {"5E-500000000 5E-500000000 *", "", "0"},
        {"200 15 %", "", "0.3e2"},
        {"-200 15 %", "", "-0.3e2"},
        {"0 15 %", "", "0"},
        {"2 SQR", "", "0.4e1"},
        {"-3 SQR", "", "0.9e1"},
        {"1E500000000 SQR", "** Overflow **\n", "0.1e500000001"},
        {"2.7 INT", "", "0.2e1"},
        {"-2.7 INT", "", "-0.2e1"},
        {"0.5 INT", "", "0"},
        {"120.5 INT", "", "0.12e3"},
        {"-2.7 FRACT", "", "-0.7e0"},
        {"100.25 FRACT", "", "0.25e0"},
        {"12 FRACT", "", "0"},
        {"1 3 /", "", "0.333333333333333333e0"},
    };
    for (const Case &c : cases) {
        // Rows such as "5 0 /" leave entries behind, which would otherwise show up in the next
        // row's stack.
        stack_top = -1;
        EXPECT_EQ(run(c.line), c.printed) << c.line;
        EXPECT_EQ(stack(), c.stack) << c.line;
    }
}

// 1E-499999999 is stored as 0.1e-499999998, so its square is 0.1e-999999997; lowering that by two
// gives -999999999, below the lowest exponent kept, -999999998, hence zero. Overflow is decided
// before the lowering: 1E500000000 squared has exponent 1000000001 and is refused, although
// 999999999 would fit.
TEST_F(OperatorCommands, PercentAtTheExponentLimits) {
    // The product's exponent is lowered by two after the product was
    // normalised: a result below the range becomes zero.
    const Case cases[] = {
        {"1E-499999999 1E-499999999 %", "", "0"},
        {"1E-499999998 1E-499999999 %", "", "0.1e-999999998"},
        {"9E-499999999 9E-499999999 %", "", "0.81e-999999998"},
        {"1E500000000 1E499999999 %", "", "0.1e999999998"},
        {"1E500000000 1E500000000 %", "** Overflow **\n", "0.1e500000001 0.1e500000001"},
    };
    for (const Case &c : cases) {
        stack_top = -1;
        EXPECT_EQ(run(c.line), c.printed) << c.line;
        EXPECT_EQ(stack(), c.stack) << c.line;
    }
}

// The result takes the divisor's sign, as with a quotient rounded down: -7 3 MOD uses -3 and
// leaves -7 + 9 = 2. A zero divisor returns the dividend without a message. Digits past the
// precision are cut, not rounded, so -1E-20 7 MOD stays just below 7. The limit counts the
// quotient's integer digits: 6.9E27 / 7 has 27 and passes, 7E27 / 7 has 28 and is refused.
TEST_F(OperatorCommands, Mod) {
    const Case cases[] = {
        {"7 3 MOD", "", "0.1e1"},
        {"-7 3 MOD", "", "0.2e1"},
        {"7 -3 MOD", "", "-0.2e1"},
        {"-7 -3 MOD", "", "-0.1e1"},
        {"7.5 2 MOD", "", "0.15e1"},
        {"-7.5 2 MOD", "", "0.5e0"},
        {"6 3 MOD", "", "0"},
        {"-6 3 MOD", "", "0"},
        {"0 3 MOD", "", "0"},
        {"2 7 MOD", "", "0.2e1"},
        {"-2 7 MOD", "", "0.5e1"},
        {"5 0 MOD", "", "0.5e1"},
        {"-1E-20 7 MOD", "", "0.699999999999999999e1"},
        {"-1E-30 7 MOD", "", "0.699999999999999999e1"},
        {"1E-30 -7 MOD", "", "-0.699999999999999999e1"},
        {"-1E-999999999 1E999999999 MOD", "", "0.999999999999999999e999999999"},
        // Quotients with many integer digits: the remainder stays exact.
        {"1E15 3.14159265358979323 MOD", "", "0.21123918601222583e1"},
        {"-1E20 3.14159265358979323 MOD", "", "0.15040151518667852e1"},
        {"1E26 7 MOD", "", "0.2e1"},
        {"1E27 7 MOD", "", "0.6e1"},
        {"6.9E27 7 MOD", "", "0.5e1"},
        // More than work_digits (27) digits before the point: refused.
        {"7E27 7 MOD", "** Argument Invalid **\n", "0.7e28 0.7e1"},
        {"1E30 7 MOD", "** Argument Invalid **\n", "0.1e31 0.7e1"},
        {"1E999999999 1E-5 MOD", "** Overflow **\n", "0.1e1000000000 0.1e-4"},
        {"1E-999999999 1E5 MOD", "", "0.1e-999999998"},
        {"30 PREC 1E30 7 MOD", "", "0.1e1"},
    };
    for (const Case &c : cases) {
        stack_top = -1;
        // Set for each row because a line may contain PREC, and the digit limit for the quotient
        // moves with it.
        set_precision(18);
        EXPECT_EQ(run(c.line), c.printed) << c.line;
        EXPECT_EQ(stack(), c.stack) << c.line;
    }
}

TEST_F(OperatorCommands, ModAgainstPythonDecimal) {
    std::vector<ArithCase> cases = load_arith_cases("multiply_divide_random_mod.txt");
    // A missing or shortened case file must fail here instead of passing with few comparisons.
    ASSERT_GE(cases.size(), 500u);
    int mismatches = 0;
    std::set<int> precisions;
    for (const ArithCase &c : cases) {
        precisions.insert(c.precision);
        // Has to precede the pushes, since numbers are stored at the precision then in force.
        set_precision((int16_t)c.precision);
        stack_top = -1;
        // command_mod is called directly rather than through run, so text from the previous case
        // must be cleared by hand.
        output_.clear();
        // y goes in first and x ends on top, which makes x the divisor.
        ASSERT_TRUE(push_number(c.y)) << c.line;
        ASSERT_TRUE(push_number(c.x)) << c.line;
        std::string before = stack();
        command_mod();
        // Reduces the outcome to one word or number comparable with the file. Unexpected text or a
        // depth other than one entry gets its own wording, so it shows up in the failure report.
        std::string got = output_ == "** Argument Invalid **\n" ? "invalid"
                          : output_ == "** Overflow **\n"       ? "overflow"
                          : !output_.empty()                    ? "printed " + output_
                          : stack_top == 0                      ? stack_record_form(0)
                                                                : "depth " + std::to_string(stack_top + 1);
        // A refused MOD leaves both entries exactly as they were.
        if ((got == "invalid" || got == "overflow") && stack() != before) got += " with the stack changed";
        // The count rises for every mismatch, but only the first ten are reported in detail; the
        // final check on the total still fails for the rest.
        if (got != c.result && ++mismatches <= 10)
            ADD_FAILURE() << "multiply_divide_random_mod.txt:" << c.line << " precision " << c.precision << " " << c.y
                          << " " << c.x << " MOD\n  expected " << c.result << "\n  got      " << got;
    }
    set_precision(18);
    std::cout << "multiply_divide_random_mod.txt: " << cases.size() << " cases, " << precisions.size()
              << " precisions, " << mismatches << " mismatches\n";
    EXPECT_EQ(mismatches, 0);
}

TEST_F(OperatorCommands, SignCommandsEditTheRecordInPlace) {
    // Changing the sign of zero must leave plain "0", never a negative zero, and "1 2 CHS" shows
    // that the entry below the top is untouched.
    const Case cases[] = {
        {"0 CHS", "", "0"},     {"5 CHS", "", "-0.5e1"}, {"-5 CHS", "", "0.5e1"},         {"-3 ABS", "", "0.3e1"},
        {"3 ABS", "", "0.3e1"}, {"0 ABS", "", "0"},      {"1 2 CHS", "", "0.1e1 -0.2e1"},
    };
    for (const Case &c : cases) {
        stack_top = -1;
        EXPECT_EQ(run(c.line), c.printed) << c.line;
        EXPECT_EQ(stack(), c.stack) << c.line;
    }
    // On an empty stack both commands print nothing and leave the depth at -1.
    stack_top = -1;
    EXPECT_EQ(run("CHS ABS"), "");
    EXPECT_EQ(stack_top, -1);
}

TEST_F(OperatorCommands, SignCommandsKeepDigitsBeyondThePrecision) {
    const std::string thirds = "0." + std::string(40, '3') + "e0";
    // Lowering the precision does not recut stored entries, so the quotient keeps its forty digits
    // under precision 18.
    run("40 PREC 1 3 / 18 PREC");
    ASSERT_EQ(top(), thirds);
    uint8_t before[number_record_size];
    // A copy is needed because CHS and ABS change the stored record itself.
    std::memcpy(before, record_fetch(stack_file, stack_top), sizeof before);
    run("CHS");
    EXPECT_EQ(top(), "-" + thirds);
    run("ABS");
    EXPECT_EQ(top(), thirds);
    // The whole record is compared, so bytes outside the printed digits must survive the two sign
    // changes as well.
    EXPECT_EQ(std::memcmp(before, record_fetch(stack_file, stack_top), sizeof before), 0);
    // A command through a work register stores at most the precision.
    run("INT 40 PREC 1E30 3 / 18 PREC INT");
    EXPECT_EQ(top(), "0." + std::string(18, '3') + "e30");
}
