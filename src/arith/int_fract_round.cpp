/*
 * Splits or rounds a work register digit by digit, reading digits[0] as the first place after the
 * point, so the exponent counts the integer digits.
 */
#include "arith/int_fract_round.h"

#include <cstring>

#include "arith/add_subtract.h"
#include "arith/number.h"
#include "arith/precision.h"

int work_integer_part() {
    if (W0.count == 0) return 1;
    if (W0.count <= W0.exponent) return 1;
    if (W0.exponent <= 0) {
        work_clear(0);
        return 1;
    }
    for (int i = W0.exponent; i < W0.count; i++) W0.digits[i] = 0;
    W0.count = (int16_t)W0.exponent;
    return work_normalize(0);
}

int work_fraction_part() {
    if (W0.count == 0) return 1;
    if (W0.exponent <= 0) return 1;
    if (W0.count <= W0.exponent) {
        work_clear(0);
        return 1;
    }
    // For 12.34 (exponent 2) this leaves 0, 0, 3, 4, whose leading zeros work_normalize must
    // remove.
    for (int i = 0; i < W0.exponent; i++) W0.digits[i] = 0;
    return work_normalize(0);
}

int work_round(int k, int n) {
    WorkRegister &w = work_register(k);
    if (w.count > n && w.digits[n] >= 5) {
        if (k != 0) work_copy(k, 0);
        work_clear(1);
        // Lines the 5 up with digits[n]: 9.96 at n = 2 adds 0.05, and 10.01 is then cut to 10.
        W1.exponent = wrap_sub(W0.exponent, n);
        W1.sign = W0.sign;
        W1.count = 1;
        W1.digits[0] = 5;
        if (!work_add()) return 0;
    } else if (k != 2) {
        work_copy(k, 2);
    }
    int limit = W2.count > clear_digits ? W2.count : clear_digits;
    if (n < limit) std::memset(W2.digits + n, 0, (size_t)(limit - n) * sizeof W2.digits[0]);
    W2.count = (int16_t)n;
    if (k != 2) work_copy(2, k);
    return 1;
}
