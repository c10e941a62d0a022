// Subtraction of operands longer than work_digits, as numbers stored at a
// higher precision are after PREC lowered it. The larger magnitude is cut to
// work_digits digits before the smaller is subtracted from it; with equal
// exponents and equal first digits the cut one can come out below the other,
// and the difference must then be negative rather than wrapped around.
#include <gtest/gtest.h>

#include <string>

#include "arith/add_subtract.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "support/number_forms.h"

namespace {

TEST(LongOperands, CutLargerBelowTheOtherGivesANegativeDifference) {
    set_precision(1075);  // the long numbers were made at this precision
    set_precision(18);
    std::string x(1075, '3');  // 1/3 to 1075 digits
    std::string y = x;
    y[1073] = '4';  // 1/3 + 10^-1074
    for (int16_t sign : {sign_plus, sign_minus}) {
        set_register(0, x, 0, sign);
        set_register(1, y, 0, sign);
        // y is the larger magnitude; cut to 27 digits it is 0.333...3, below
        // x by 0.333...3 x 10^-27 (1048 threes): y - x = -(that), cut to 27 digits.
        ASSERT_EQ(work_subtract(), 1);
        EXPECT_EQ(W2.sign, sign == sign_plus ? sign_minus : sign_plus);
        EXPECT_EQ(W2.exponent, -27);
        EXPECT_EQ(digits_of(2), std::string(27, '3'));
        EXPECT_TRUE(work_is_normal(2));
        // The same through addition with the signs apart.
        set_register(0, x, 0, sign == sign_plus ? sign_minus : sign_plus);
        set_register(1, y, 0, sign);
        ASSERT_EQ(work_add(), 1);
        EXPECT_EQ(W2.sign, sign == sign_plus ? sign_minus : sign_plus);
        EXPECT_EQ(W2.exponent, -27);
        EXPECT_EQ(digits_of(2), std::string(27, '3'));
    }
    // When the cut larger operand still exceeds the other, the difference
    // keeps the larger one's sign: 0.5000...01 (1075 digits) - 0.4999...9.
    std::string a(1075, '0'), b(1075, '9');
    a[0] = '5', a[1074] = '1';
    b[0] = '4';
    set_register(0, b, 0, sign_plus);
    set_register(1, a, 0, sign_plus);
    ASSERT_EQ(work_subtract(), 1);
    EXPECT_EQ(W2.sign, sign_plus);
    EXPECT_EQ(W2.exponent, -1074);  // 0.5 (a cut) - b = 10^-1075
    EXPECT_EQ(digits_of(2), "1");
}

}  // namespace
