// The formula layer and the working-length guards: which operand goes
// where in a step, the series stopping test at its boundary, the
// leading-digits reader, and a square root inside a longer working length
// keeping it.
#include <gtest/gtest.h>

#include "arith/number.h"
#include "arith/precision.h"
#include "arith/working_length.h"
#include "functions/formula.h"
#include "functions/roots.h"
#include "support/calculator_fixture.h"
#include "support/number_forms.h"

namespace {

class Formula : public CalculatorTest {};

// a op b is W1 op W0: the order matters for difference and quotient, and a
// first operand taken from W0 must be copied before W0 receives the second.
TEST_F(Formula, OperandsGoFirstToW1ThenToW0) {
    ASSERT_TRUE(enter_w0("7"));
    SavedNumber s{};
    work_save(0, &s);
    ASSERT_EQ(difference(w0(), integer(2)), 1);
    EXPECT_EQ(register_form(2), "0.5e1");
    EXPECT_EQ(register_form(1), "0.7e1");  // W0's 7 copied before W0 took the 2
    ASSERT_EQ(quotient(integer(1), s), 1);
    EXPECT_EQ(stored_form(2), "0.142857142857142857e0");
    ASSERT_EQ(sum(w2(), w2()), 1);
    EXPECT_EQ(stored_form(2), "0.285714285714285714e0");
    ASSERT_EQ(product(s, w2()), 1);  // 7 x 2/7, cut: 1.99...
    EXPECT_EQ(stored_form(2), "0.199999999999999999e1");
    ASSERT_EQ(difference(s, w2()), 1);  // the result taken as the second operand
    EXPECT_EQ(stored_form(2), "0.5e1");
}

TEST_F(Formula, TermNegligibleFromWorkDigitsDecadesOn) {
    set_precision(18);
    WorkRegister sum_register = make_register("5", 3);
    EXPECT_TRUE(term_negligible(sum_register, 3 - work_digits));
    EXPECT_FALSE(term_negligible(sum_register, 3 - work_digits + 1));
    EXPECT_TRUE(term_negligible(sum_register, 3 + work_digits));  // either way round
    EXPECT_FALSE(term_negligible(sum_register, 3));
}

TEST_F(Formula, LeadingIntegerCountsMissingDigitsAsZero) {
    WorkRegister w = make_register("7853", 0);
    EXPECT_EQ(leading_integer(w, 4), 7853);
    EXPECT_EQ(leading_integer(w, 6), 785300);
    EXPECT_EQ(leading_integer(w, 0), 0);
}

// The square root sets the precision as it goes (8 digits first, then
// doubling up to the precision's own working length); a caller's longer
// working length must be in force again when it returns.
TEST_F(Formula, SquareRootKeepsTheCallersWorkingLength) {
    set_precision(50);
    ASSERT_TRUE(enter_w0("2"));
    {
        const LongerWorkDigits longer(work_digits + 16);
        ASSERT_EQ(work_sqrt(), 1);
        EXPECT_EQ(work_digits, 50 + 9 + 16);
        EXPECT_EQ(precision, 50);
    }
    EXPECT_EQ(work_digits, 50 + 9);
    EXPECT_EQ(buffer_digits, 2 * (50 + 9) + 5);
}

}  // namespace
