#include "arith/multiply.h"

#include <cassert>
#include <cstring>

#include "arith/limbs.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "platform/interrupt.h"
#include "platform/messages.h"

static int leading_zero_digits(const int16_t *d, int n) {
    int i = 0;
    while (i < n && d[i] == 0) i++;
    return i;
}

// The exact product of the digit strings A (a digits) and B (b digits) as an
// integer, right-aligned in a + b positions: digit i of A times digit j of B
// lands at position i + j + 1, as in the schoolbook method, and position 0
// ends at most 9 because both mantissas are below 1. The work is done in base
// 10^8 limbs; the product is the same whatever base computes it. Returns the
// number f of leading zero positions of that form (0 or more) and writes the
// positions from f on that normalisation can keep, up to work_digits of them,
// to P[0 ..): the digits land where normalisation would shift them, and the
// rest of P is not written.
//
// When many digits fall below those kept, only the product's high columns
// are formed, from limb k0 on, chosen so that the neglected low columns
// (below 3 x 10^(8 k0 + 10)) stay at least eight digits under the last kept
// digit; if they could still carry into it, the whole product is formed.
static int multiply_digits(const int16_t *A, int a, const int16_t *B, int b, int16_t *P) {
    assert(a + b <= max_buffer_digits);
    uint32_t x[max_limbs], y[max_limbs], p[2 * max_limbs];
    int lx = limbs_from_digits(A, a, x);
    int ly = limbs_from_digits(B, b, y);
    const int total = a + b;
    int za = leading_zero_digits(A, a), zb = leading_zero_digits(B, b);
    if (za < a && zb < b) {
        // The product has za + zb or za + zb + 1 leading zero positions.
        int below = total - (za + zb + 1 + work_digits);
        int k0 = (below - 19) / limb_digits;
        int first = 0;
        if (below >= 19 + 2 * limb_digits && k0 >= 1 &&
            limbs_multiply_leading(x, lx, y, ly, k0, total, work_digits, P, &first))
            return first;
    }
    limbs_multiply(x, lx, y, ly, p);
    int first = total - limbs_digit_count(p, lx + ly);
    int keep = first + work_digits < total ? first + work_digits : total;
    if (first < keep) limbs_to_digit_range(p, lx + ly, total, first, keep, P);
    return first;
}

int work_multiply() {
    if (interrupted()) return 0;  // Ctrl-C or the work budget stops long computations here
    // The product of two mantissas lies in [0.01, 1): normalisation may still
    // lower the exponent by one, so these limits are one wider than its own.
    int64_t e = (int64_t)W0.exponent + W1.exponent;
    if (W0.count == 0 || W1.count == 0 || e <= min_exponent || e > max_unnormalized_exponent) {
        work_clear(2);
        return W0.count == 0 || W1.count == 0 || e <= min_exponent ? 1 : fail(msg_overflow);
    }
    // W2 is not cleared first: the product's digits are written up to where
    // normalisation cuts, and normalisation zeroes every position after that.
    // They are written already shifted past the product's f leading zero
    // positions, with the count and exponent lowered by f: normalisation then
    // finds no leading zero and keeps, cuts and clears as it would have after
    // shifting them itself. Only its clear would have reached further, to
    // a + b when that lies past clear_digits: that stretch is zeroed here.
    W2.exponent = (int32_t)e;
    W2.sign = W0.sign == W1.sign ? sign_plus : sign_minus;
    WorkRegister &a_reg = W1.count < W0.count ? W1 : W0;
    const WorkRegister &b_reg = W1.count < W0.count ? W0 : W1;
    int a = 3 * ((a_reg.count + 2) / 3);
    a_reg.count = (int16_t)a;
    int b = b_reg.count;
    const int total = a + b;
    const int f = multiply_digits(a_reg.digits, a, b_reg.digits, b, W2.digits);
    if (f >= total) {  // digit strings of zeros under a non-zero count: all positions zero
        std::memset(W2.digits, 0, (size_t)total * sizeof W2.digits[0]);
        W2.count = (int16_t)total;
        return work_normalize(2);
    }
    W2.count = (int16_t)(total - f);
    W2.exponent = wrap_sub(W2.exponent, f);
    const int cleared = total - f > clear_digits ? total - f : clear_digits;
    if (f > 0 && cleared < total) std::memset(W2.digits + cleared, 0, (size_t)(total - cleared) * sizeof W2.digits[0]);
    assert(W2.digits[0] >= 1 && W2.digits[0] <= 9);
    return work_normalize(2);
}
