#include "arith/add_subtract.h"

#include <cassert>

#include "arith/number.h"
#include "arith/precision.h"

int16_t flip_sign(int16_t sign) {
    return sign == sign_plus ? sign_minus : sign == sign_minus ? sign_plus : sign_zero;
}

// Adds the digits of `small` into W2 at offset `at` (W2 position at + i gets
// digit i), with every carry settled: the digits are added position by
// position first (sums up to 18), then one pass from the last added position
// leftward carries the tens. The digits that result are those of the exact
// sum, the same as settling each carry as it arises; W2 has a free position
// left of the larger operand, so no carry passes position 0.
static void add_digits_at(const WorkRegister &small, int at) {
    int16_t *t = W2.digits;
    const int16_t *s = small.digits;
    const int n = small.count;
    for (int i = 0; i < n; i++) t[at + i] = (int16_t)(t[at + i] + s[i]);
    int carry = 0;
    for (int p = at + n - 1; p >= at; p--) {
        int v = t[p] + carry;
        carry = v > 9;
        t[p] = (int16_t)(v - 10 * carry);
    }
    for (int p = at - 1; carry; p--) {
        assert(p >= 0);
        int v = t[p] + 1;
        carry = v > 9;
        t[p] = (int16_t)(v - 10 * carry);
    }
}

// Subtracts the digits of `small` from W2 at offset `at` in the same two
// steps: position by position (differences down to -9), then one pass of
// borrows from the last position leftward. W2 must hold the larger
// magnitude, so no borrow passes position 0.
static void subtract_digits_at(const WorkRegister &small, int at) {
    int16_t *t = W2.digits;
    const int16_t *s = small.digits;
    const int n = small.count;
    for (int i = 0; i < n; i++) t[at + i] = (int16_t)(t[at + i] - s[i]);
    int borrow = 0;
    for (int p = at + n - 1; p >= at; p--) {
        int v = t[p] - borrow;
        borrow = v < 0;
        t[p] = (int16_t)(v + 10 * borrow);
    }
    for (int p = at - 1; borrow; p--) {
        assert(p >= 0);
        int v = t[p] - 1;
        borrow = v < 0;
        t[p] = (int16_t)(v + 10 * borrow);
    }
}

int work_add() {
    if (W0.count == 0) {
        work_copy(1, 2);
        return 1;
    }
    if (W1.count == 0) {
        work_copy(0, 2);
        return 1;
    }
    if (W0.sign != W1.sign) {
        W0.sign = flip_sign(W0.sign);
        return work_subtract();
    }
    bool y_bigger = W1.exponent >= W0.exponent;
    const WorkRegister &big = y_bigger ? W1 : W0;
    const WorkRegister &small = y_bigger ? W0 : W1;
    int64_t d = (int64_t)big.exponent - small.exponent;
    if (d > work_digits) {
        work_copy(y_bigger ? 1 : 0, 2);
        return 1;
    }
    work_clear(2);
    for (int i = 0; i < big.count; i++) W2.digits[1 + i] = big.digits[i];
    W2.exponent = wrap_add(big.exponent, 1);
    W2.sign = big.sign;
    int span = small.count + (int)d;
    W2.count = (int16_t)((big.count > span ? big.count : span) + 1);
    add_digits_at(small, 1 + (int)d);
    return work_normalize(2);
}

// Compares the magnitudes' digit strings of two numbers with equal exponents:
// >0 when a is larger, <0 when b is, 0 when equal.
static int compare_digits(const WorkRegister &a, const WorkRegister &b) {
    int n = a.count > b.count ? a.count : b.count;
    for (int i = 0; i < n; i++)
        if (a.digits[i] != b.digits[i]) return a.digits[i] - b.digits[i];
    return 0;
}

int work_subtract() {
    if (W0.count == 0) {
        work_copy(1, 2);
        return 1;
    }
    if (W1.count == 0) {
        work_copy(0, 2);
        W2.sign = flip_sign(W2.sign);
        return 1;
    }
    if (W0.sign != W1.sign) {
        W0.sign = flip_sign(W0.sign);
        return work_add();
    }
    bool x_bigger;
    if (W0.exponent != W1.exponent) {
        x_bigger = W0.exponent > W1.exponent;
    } else {
        int c = compare_digits(W0, W1);
        if (c == 0) {
            work_clear(2);
            return 1;
        }
        x_bigger = c > 0;
    }
    if (x_bigger) W0.sign = flip_sign(W0.sign);
    const WorkRegister &big = x_bigger ? W0 : W1;
    const WorkRegister &small = x_bigger ? W1 : W0;
    work_copy(x_bigger ? 0 : 1, 2);  // the result's sign is now W0's or W1's sign as chosen
    int64_t d = (int64_t)big.exponent - small.exponent;
    if (d > work_digits) return 1;
    int span = small.count + (int)d;
    if (span > W2.count) W2.count = (int16_t)span;
    subtract_digits_at(small, (int)d);
    return work_normalize(2);
}
