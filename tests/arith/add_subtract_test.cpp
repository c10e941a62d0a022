// Addition and subtraction: signs, carries, the work_digits boundary, and a seeded random
// comparison with Python's decimal (tools/gen_arith_cases.py) over same-sign
// sums and differences whose exponents differ by less than work_digits.
#include <gtest/gtest.h>

#include "arith/add_subtract.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "support/arith_cases.h"
#include "support/number_forms.h"
#include "support/scoped_settings.h"

namespace {

// Enters y and x as W1 and W0, so "sub" gives y - x, and reads the result from W2. Refused
// operands and failed routines come back as words no expected number can equal, so they show as
// mismatches.
std::string compute(int prec, const std::string &op, const std::string &y, const std::string &x) {
    PrecisionGuard at(prec);
    if (!enter_operands(y, x)) return "operand refused";
    int ok = op == "add" ? work_add() : work_subtract();
    return ok ? stored_form(2) : "fail";
}

struct Row {
    int precision;
    const char *op, *y, *x, *result;
};

// At precision 18 the registers work with 27 digits. The exponents of 1 and 1E-27 are 1 and -26,
// 27 apart, so the subtraction is still carried out and its 27 nines are cut to 18. With 1E-28 the
// gap is 28 and y comes back unchanged. Storing cuts instead of rounding: 122.999 at precision 3
// gives 122.
const Row edge_rows[] = {
    {18, "add", "0.1", "0.9", "0.1e1"},
    {18, "add", "-5", "3", "-0.2e1"},
    {18, "sub", "3", "5", "-0.2e1"},
    {18, "sub", "-3", "-5", "0.2e1"},
    {18, "sub", "5", "5", "0"},
    {18, "sub", "1", "1E-27", "0.999999999999999999e0"},
    {18, "sub", "1", "1E-28", "0.1e1"},
    {18, "add", "1", "1E-27", "0.1e1"},
    {3, "sub", "123", "1E-3", "0.122e3"},
    {18, "add", "0", "-7", "-0.7e1"},
    {18, "sub", "0", "-7", "0.7e1"},
    {18, "sub", "-7", "0", "-0.7e1"},
    {18, "add", "999999999999999999", "1", "0.1e19"},
    {18, "sub", "1E5", "1E-20", "0.999999999999999999e5"},
};

}  // namespace

TEST(AddSubtract, EdgeCases) {
    CapturedOutput sink;
    for (const Row &r : edge_rows)
        EXPECT_EQ(compute(r.precision, r.op, r.y, r.x), r.result) << r.y << " " << r.op << " " << r.x;
}

TEST(AddSubtract, FlipSign) {
    EXPECT_EQ(flip_sign('+'), '-');
    EXPECT_EQ(flip_sign('-'), '+');
    EXPECT_EQ(flip_sign(' '), ' ');
}

TEST(AddSubtract, SumReachingTheLimitOverflows) {
    CapturedOutput sink;
    // Each operand is 0.999e1000000000, and the carry makes the sum 0.1998e1000000001, past the
    // largest exponent.
    ASSERT_TRUE(enter_operands("9.99E999999999", "9.99E999999999"));
    EXPECT_EQ(work_add(), 0);
    EXPECT_EQ(sink.text, "** Overflow **\n");
}

TEST(AddSubtract, OperandLongerThanWorkDigitsIsCut) {
    // y - 0 where y holds more digits than work_digits returns y cut to work_digits.
    std::string digits;
    // The digits cycle through 1 to 9 without a zero, so the cut number has no trailing zeros that
    // could shorten its count.
    for (int i = 0; i < 40; i++) digits += (char)('1' + i % 9);
    set_register(1, digits, 1);
    work_clear(0);
    ASSERT_EQ(work_subtract(), 1);
    EXPECT_EQ(W2.count, 27);
    EXPECT_TRUE(work_is_normal(2));
}

TEST(AddSubtract, RandomAgainstPythonDecimal) {
    CapturedOutput sink;
    std::vector<ArithCase> cases = load_arith_cases("add_subtract_random.txt");
    // Keeps an empty or truncated case file from passing with nothing compared.
    ASSERT_GT(cases.size(), 500u);
    int mismatches = 0;
    for (const ArithCase &c : cases) {
        std::string got = compute(c.precision, c.op, c.y, c.x);
        // Every mismatch is counted, but only the first ten are printed.
        if (got != c.result && ++mismatches <= 10)
            ADD_FAILURE() << "add_subtract_random.txt:" << c.line << " precision " << c.precision << " " << c.y << " "
                          << c.op << " " << c.x << "\n  expected " << c.result << "\n  got      " << got;
    }
    EXPECT_EQ(mismatches, 0);
}
