#include "arith/multiply.h"

#include <cassert>

#include "arith/interrupt.h"
#include "arith/messages.h"
#include "arith/number.h"

int work_multiply() {
    if (interrupted()) return 0;  // Ctrl-C or the work budget stops long computations here
    work_clear(2);
    if (W0.count == 0 || W1.count == 0) return 1;
    // The product of two mantissas lies in [0.01, 1): normalisation may still
    // lower the exponent by one, so these limits are one wider than its own.
    int64_t e = (int64_t)W0.exponent + W1.exponent;
    if (e <= -999999998) return 1;
    if (e > 1000000001) return fail(msg_overflow);
    W2.exponent = (int32_t)e;
    W2.sign = W0.sign == W1.sign ? sign_plus : sign_minus;
    WorkRegister &a_reg = W1.count < W0.count ? W1 : W0;
    const WorkRegister &b_reg = W1.count < W0.count ? W0 : W1;
    int a = 3 * ((a_reg.count + 2) / 3);
    a_reg.count = (int16_t)a;
    int b = b_reg.count;
    W2.count = (int16_t)(a + b);
    const int16_t *A = a_reg.digits, *B = b_reg.digits;
    int16_t *P = W2.digits;
    // Group k of A (digits 3k .. 3k+2) times digit j of B lands at position
    // 3k + 2 + j + 1. A position that reaches 10000 passes 10000 to its left
    // neighbour as 1000, so no accumulator needs more than 16 bits.
    for (int k = a / 3 - 1; k >= 0; k--) {
        int g = 100 * A[3 * k] + 10 * A[3 * k + 1] + A[3 * k + 2];
        int t = 3 * k + b + 2;
        for (int j = b - 1; j >= 0; j--, t--) {
            P[t] = (int16_t)(P[t] + g * B[j]);
            if (P[t] >= 10000) {
                P[t] = (int16_t)(P[t] - 10000);
                P[t - 1] = (int16_t)(P[t - 1] + 1000);
            }
        }
    }
    for (int p = a + b - 1; p >= 1; p--)
        if (P[p] > 9) {
            P[p - 1] = (int16_t)(P[p - 1] + P[p] / 10);
            P[p] = (int16_t)(P[p] % 10);
        }
    assert(P[0] <= 9);
    return work_normalize(2);
}
