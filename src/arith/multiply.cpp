#include "arith/multiply.h"

#include <cassert>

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
// integer, right-aligned in P[0 .. a + b): digit i of A times digit j of B
// lands at position i + j + 1, as in the schoolbook method, and position 0
// ends at most 9 because both mantissas are below 1. The work is done in base
// 10^8 limbs; the product is the same whatever base computes it. Only the
// positions that normalisation can keep are written, up to work_digits from
// the first non-zero digit; the rest of P stays zero, as W2 was cleared.
//
// When many digits fall below those kept, only the product's high columns
// are formed, from limb k0 on, chosen so that the neglected low columns
// (below 3 x 10^(8 k0 + 10)) stay at least eight digits under the last kept
// digit; if they could still carry into it, the whole product is formed.
static void multiply_digits(const int16_t *A, int a, const int16_t *B, int b, int16_t *P) {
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
        if (below >= 19 + 2 * limb_digits && k0 >= 1 && limbs_multiply_leading(x, lx, y, ly, k0, total, work_digits, P))
            return;
    }
    limbs_multiply(x, lx, y, ly, p);
    int first = total - limbs_digit_count(p, lx + ly);
    int keep = first + work_digits < total ? first + work_digits : total;
    limbs_to_leading_digits(p, lx + ly, P, total, keep);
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
    W2.exponent = (int32_t)e;
    W2.sign = W0.sign == W1.sign ? sign_plus : sign_minus;
    WorkRegister &a_reg = W1.count < W0.count ? W1 : W0;
    const WorkRegister &b_reg = W1.count < W0.count ? W0 : W1;
    int a = 3 * ((a_reg.count + 2) / 3);
    a_reg.count = (int16_t)a;
    int b = b_reg.count;
    W2.count = (int16_t)(a + b);
    multiply_digits(a_reg.digits, a, b_reg.digits, b, W2.digits);
    assert(W2.digits[0] <= 9);
    return work_normalize(2);
}
