// The formula layer and the working-length guards: which operand goes
// where in a step, operands fetched from a caller's store and their
// magnitudes, functions applied to an operand, the steps on the result,
// the series stopping test at its boundary, the
// leading-digits reader, and a square root inside a longer working length
// keeping it.
#include <gtest/gtest.h>

#include "arith/divide.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "arith/working_length.h"
#include "functions/exponential.h"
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

// A fetched operand is read when its step loads it, into the register the
// step puts it in; its magnitude is made positive there, a zero stays zero.
TEST_F(Formula, FetchedOperandsAndTheirMagnitudes) {
    ASSERT_TRUE(enter_w0("-3"));
    work_to_register(0, 4);
    ASSERT_TRUE(enter_w0("8"));
    work_to_register(0, 5);
    const Operand r4 = fetched(work_from_register, 4), r5 = fetched(work_from_register, 5);
    ASSERT_EQ(difference(r4, r5), 1);  // -3 - 8
    EXPECT_EQ(register_form(2), "-0.11e2");
    EXPECT_EQ(register_form(1), "-0.3e1");
    ASSERT_EQ(quotient(r5, magnitude(r4)), 1);  // 8 / 3, the register itself unchanged
    EXPECT_EQ(stored_form(2), "0.266666666666666666e1");
    EXPECT_EQ(register_form(0), "0.3e1");
    ASSERT_EQ(sum(magnitude(r4), magnitude(integer(-2))), 1);
    EXPECT_EQ(register_form(2), "0.5e1");
    ASSERT_EQ(product(magnitude(integer(0)), r4), 1);
    EXPECT_EQ(work_register(1).sign, sign_zero);
    EXPECT_EQ(work_register(2).count, 0);
    work_from_register(4, 0);
    EXPECT_EQ(register_form(0), "-0.3e1");
}

// apply loads its operand into W0 alone (W1 kept, or copied from when it is
// the operand); step runs any operation on W1 and W0; negated and
// made_positive turn the result's sign and leave a zero as it is.
TEST_F(Formula, FunctionsStepsAndSignsOfTheResult) {
    work_set_integer(1, 2);
    ASSERT_EQ(apply(work_exp10, w1()), 1);  // 10^2
    EXPECT_EQ(register_form(2), "0.1e3");
    EXPECT_EQ(register_form(0), "0.2e1");
    ASSERT_EQ(apply(work_exp10, integer(-1)), 1);
    EXPECT_EQ(register_form(2), "0.1e0");
    EXPECT_EQ(register_form(1), "0.2e1");  // W1 untouched
    ASSERT_EQ(step(work_divide, integer(1), integer(8)), 1);
    EXPECT_EQ(register_form(2), "0.125e0");
    EXPECT_EQ(negated(), 1);
    EXPECT_EQ(register_form(2), "-0.125e0");
    EXPECT_EQ(made_positive(), 1);
    EXPECT_EQ(register_form(2), "0.125e0");
    EXPECT_EQ(negated() && negated(), 1);
    EXPECT_EQ(register_form(2), "0.125e0");
    work_clear(2);
    EXPECT_EQ(negated() && made_positive(), 1);
    EXPECT_EQ(work_register(2).sign, sign_zero);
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

TEST_F(Formula, IntegerValueCarriesTheSign) {
    EXPECT_TRUE(is_integer(make_register("12", 3)));
    EXPECT_EQ(integer_value(make_register("12", 3)), 120);
    EXPECT_EQ(integer_value(make_register("12", 3, sign_minus)), -120);
    EXPECT_EQ(integer_value(make_register("999999999", 9, sign_minus)), -999999999);
    EXPECT_FALSE(is_integer(make_register("125", 2)));  // 12.5
    EXPECT_FALSE(is_integer(make_register("5", 0)));    // 0.5
    work_clear(2);
    EXPECT_TRUE(is_integer(W2));
    EXPECT_EQ(integer_value(W2), 0);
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
