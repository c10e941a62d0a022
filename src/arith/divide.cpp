#include "arith/divide.h"

#include <cassert>
#include <cstring>

#include "arith/limbs.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "platform/interrupt.h"
#include "platform/messages.h"

// Long division of R by the n-digit divisor x for quotient positions
// 0 ... last_window, with the same results as digit-by-digit long division: each quotient
// digit is the largest that leaves the remainder non-negative, so the digits
// 0 ... last_window are those of the integer floor(Y / X), Y being the
// integer of R's positions 0 ... last_window + n - 1 and X that of x, and
// those positions of R end holding Y - floor(Y / X) X. Positions from
// last_window + n on are never reached and keep their digits. A zero
// remainder met early leaves zero quotient digits after it, as the digit
// loop's early stop does. Every quotient position 0 ... last_window is written.
//
// The limb kernel takes every divisor that reaches here, so no digit loop is
// kept behind it. A divisor is a work register's number: a cut result or a
// saved number (at most work_digits digits) or a number read from a record
// (at most max_precision and buffer_digits digits), possibly rounded up by a
// multiplication to whole groups of three (two digits more); and
// last_window <= work_digits + 1, work_digits at most max_work_digits (the
// longer working length of the circular functions' reduction does no
// division). So len stays within the dividend's
// register (the static bound below), and lv <= max_limbs, the longest
// divisor whose delayed borrows limbs_divide proves to stay within 64 bits.
static void long_division(int16_t *R, const int16_t *x, int n, int last_window, int16_t *quotient) {
    constexpr int longest_divisor = (max_work_digits > max_precision ? max_work_digits : max_precision) + 2;
    static_assert(max_work_digits + 1 + longest_divisor <= max_buffer_digits,
                  "a division's window fits the dividend's register");
    static_assert((max_buffer_digits + limb_digits - 1) / limb_digits <= max_limbs,
                  "every divisor fits the limb kernel");
    const int len = last_window + n;
    const int lv = (n + limb_digits - 1) / limb_digits;
    assert(x[0] != 0);
    assert(last_window <= work_digits + 1 && len <= max_buffer_digits);
    uint32_t u[2 * max_limbs], v[max_limbs], q[2 * max_limbs];
    // The dividend's positions past its last non-zero digit (the zeros after
    // its count, as a rule) need no conversion: their limbs are zero.
    int used = len;
    while (used >= 16) {  // sixteen digit words a test
        uint64_t words[4];
        std::memcpy(words, R + used - 16, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) != 0) break;
        used -= 16;
    }
    while (used > 0 && R[used - 1] == 0) used--;
    int lu = limbs_from_padded_digits(R, used, len, u);
    limbs_from_digits(x, n, v);
    limbs_divide(u, lu, v, lv, q);
    limbs_to_digits(q, lu - lv + 1, quotient, last_window + 1);
    limbs_to_digits(u, lv, R, len);
}

int work_divide() {
    if (interrupted()) return 0;  // Ctrl-C or the work budget stops long computations here
    if (W0.count == 0) return fail(msg_divide_by_zero);
    // The quotient of the mantissas lies in (0.1, 10): normalisation may still
    // lower the exponent by one.
    int64_t e = (int64_t)W1.exponent - W0.exponent + 1;
    if (W1.count == 0 || e < min_exponent || e > max_unnormalized_exponent) {
        work_clear(2);
        return W1.count == 0 || e < min_exponent ? 1 : fail(msg_overflow);
    }
    // W2 is not cleared first: every quotient position is written, and
    // normalisation zeroes the positions after the digits it keeps.
    W2.exponent = (int32_t)e;
    W2.sign = W0.sign == W1.sign ? sign_plus : sign_minus;
    W2.count = (int16_t)(work_digits + 2);
    long_division(W1.digits, W0.digits, W0.count, work_digits + 1, W2.digits);
    return work_normalize(2);
}

// W2 = |x| at offset xa minus the digits r[0 ... rn) at offset ra, both
// positions of one frame whose first position has the exponent F; the
// difference must not be negative. Exact: W2 holds every digit of it.
static void divisor_minus(const int16_t *x, int n, int xa, const int16_t *r, int rn, int ra, int32_t F, int16_t sign) {
    int len = xa + n > ra + rn ? xa + n : ra + rn;
    assert(len <= max_buffer_digits);
    work_clear(2);
    int16_t *d = W2.digits;
    std::memset(d, 0, (size_t)len * sizeof d[0]);
    for (int j = 0; j < n; j++) d[xa + j] = x[j];
    int borrow = 0;
    for (int p = len - 1; p >= 0; p--) {
        int v = d[p] - borrow - (p >= ra && p < ra + rn ? r[p - ra] : 0);
        borrow = v < 0;
        d[p] = (int16_t)(v + 10 * borrow);
    }
    assert(borrow == 0);
    W2.exponent = F;
    W2.sign = sign;
    W2.count = (int16_t)len;
}

int work_modulo() {
    assert(W0.count > 0);
    if (W1.count == 0) {
        work_clear(2);
        return 1;
    }
    const int16_t *x = W0.digits;
    const int n = W0.count;
    // Quotient position w has the weight 10^(e - 1 - w): positions 0 ... e - 1
    // lie before the point, and x stands at offset e - 1 in y's positions.
    const int64_t e = (int64_t)W1.exponent - W0.exponent + 1;
    if (e >= 1) {
        assert(e <= work_digits + 2);
        // W2's digits hold the integer quotient digits for a moment.
        long_division(W1.digits, x, n, (int)e - 1, W2.digits);
        const int used = W1.count > (int)e - 1 + n ? W1.count : (int)e - 1 + n;
        int first = 0;
        while (first < used && W1.digits[first] == 0) first++;
        if (first == used) {
            work_clear(2);  // x divides y
            return 1;
        }
        if (W1.sign == W0.sign) {
            work_clear(2);
            std::memcpy(W2.digits, W1.digits, (size_t)used * sizeof W2.digits[0]);
            W2.exponent = W1.exponent;
            W2.sign = W1.sign;
            W2.count = (int16_t)used;
        } else {
            divisor_minus(x, n, (int)e - 1, W1.digits, used, 0, W1.exponent, W0.sign);
        }
        return work_normalize(2);
    }
    // |y| < |x|: the truncated quotient is 0 and r = y.
    if (W1.sign == W0.sign) {
        work_copy(1, 2);
        return work_normalize(2);
    }
    // |x| - |y| in x's positions, y starting at offset 1 - e. A y that starts
    // beyond both x's last digit and the work_digits + 1 digits kept (offset
    // `far` or more) changes the cut result only by being positive, so a
    // single 1 at offset `far` stands for it.
    const int far = (n > work_digits + 1 ? n : work_digits + 1) + 1;
    if (1 - e >= far) {
        const int16_t one = 1;
        divisor_minus(x, n, 0, &one, 1, far, W0.exponent, W0.sign);
    } else {
        divisor_minus(x, n, 0, W1.digits, W1.count, (int)(1 - e), W0.exponent, W0.sign);
    }
    return work_normalize(2);
}
