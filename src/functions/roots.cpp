#include "functions/roots.h"

#include <algorithm>
#include <cstring>

#include "arith/factor_chain.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "arith/working_length.h"
#include "functions/formula.h"
#include "functions/saved_block.h"
#include "platform/messages.h"

int sqrt_ended_alternating = 0;

void work_halve(int source) {
    const WorkRegister &s = work_register(source);
    work_clear(2);
    W2.exponent = s.exponent;
    W2.sign = s.sign;
    const int n = s.count;
    W2.count = (int16_t)(n + 1);
    // S x 5 shifted one place right. Digit s_i gives 5 s_i = 10 floor(s_i / 2)
    // + 5 (s_i mod 2): its tens land on position i, its units on i + 1. So
    // position p receives 5 (s_(p-1) mod 2) + floor(s_p / 2) <= 5 + 4 = 9,
    // a digit with no carry to pass on, and every position is formed on its
    // own: the digits are those of a schoolbook multiplication by 5 carried
    // from the right.
    if (n > 0) {
        const int16_t *d = s.digits;
        int16_t *h = W2.digits;
        h[0] = (int16_t)(d[0] >> 1);
        for (int i = 1; i < n; i++) h[i] = (int16_t)(5 * (d[i - 1] & 1) + (d[i] >> 1));
        h[n] = (int16_t)(5 * (d[n - 1] & 1));
    }
    // The exponent is unchanged, so this cannot overflow.
    if (W2.digits[0] == 0 || W2.count > work_digits) (void)work_normalize(2);
}

// 4- to 5-digit estimate of the root of W0 into W2: six integer Newton steps
// on its first 8 (even exponent) or 9 (odd exponent) digits.
void sqrt_estimate() {
    int32_t e = W0.exponent;
    bool even = e % 2 == 0;
    int32_t v = leading_integer(W0, even ? 8 : 9);
    int32_t g = even ? 7071 : 22360;
    for (int step = 0; step < 6; step++) g = (g + v / g) / 2;
    work_set_integer(2, g);
    W2.exponent = e > 0 ? (e + 1) / 2 : e / 2;
    W2.sign = sign_plus;
}

// Whether the first work_digits digit words of W2 and s agree.
static bool same_digits(const SavedNumber *s) {
    return std::memcmp(W2.digits, s->digits, (size_t)work_digits * sizeof W2.digits[0]) == 0;
}

// Whether the positive number (ea, da) exceeds (eb, db); both have at most
// work_digits digits and zeros after them.
static bool greater(int32_t ea, const int16_t *da, int32_t eb, const int16_t *db) {
    if (ea != eb) return ea > eb;
    return std::lexicographical_compare(db, db + work_digits, da, da + work_digits);
}

static bool saved_greater(const SavedNumber *a, const SavedNumber *b) {
    return greater(a->exponent, a->digits, b->exponent, b->digits);
}

// One Newton step g -> (g + x / g) / 2 with truncating division and halving:
// W2 = g on entry, the new iterate on return.
static int newton_step(const SavedNumber &x) {
    if (!quotient(x, w2())) return 0;  // x / g, g left in W0
    if (!sum(w2(), w0())) return 0;    // x / g + g
    work_copy(2, 1);
    work_halve(1);
    return 1;
}

// The iterates alternate between neighbours lo < hi around the root. hi is
// the root truncated to the working length exactly when hi^2 <= x, which is
// when the truncated quotient x / hi is still >= hi (truncation to a grid
// that holds hi keeps that comparison). Leaves the choice in W2.
static int choose_truncated_root(const SavedNumber &x, const SavedNumber &lo, const SavedNumber &hi) {
    if (!quotient(x, hi)) return 0;
    bool hi_too_large = greater(hi.exponent, hi.digits, W2.exponent, W2.digits);
    work_restore(hi_too_large ? &lo : &hi, 2);
    return 1;
}

int work_sqrt() {
    if (W0.sign == sign_minus) return fail(msg_negative_argument);
    if (W0.count == 0) return zero_result();
    SavedBlock block;
    if (!block.allocate(3)) return 0;
    SavedNumber &X = block[0], &P = block[1], &before = block[2];
    work_save(0, &X);
    sqrt_estimate();
    sqrt_ended_alternating = 0;

    // The first steps run at 8 digits and the working length doubles each
    // step up to the user's: Newton's step doubles the correct digits, and
    // the estimate already has four.
    const PrecisionRestorer restorer;
    const int16_t p0 = restorer.saved;
    if (p0 > 8) set_precision(8);
    for (int full_steps = 0;;) {
        saved_copy(&P, &before);
        work_save(2, &P);
        if (!newton_step(X)) return 0;
        if (X.count <= work_digits) {
            if (same_digits(&P)) {
                if (precision == p0) return 1;
                // Settled at a shortened length, which proves the root only
                // to that length: the halving drops the digit one place past
                // the shortest x (1 + 10^-24 settles on 1 at 25 digits), and
                // the digits of the root beyond the length are unseen. The
                // settled iterate is as good a start as any: go on at the
                // full length, where an exact root settles again at once.
                set_precision(p0);
                continue;
            }
            // Truncation can leave the iterates swapping two neighbouring
            // values for ever: the iterate of two steps ago came back.
            if (precision == p0 && full_steps > 0 && same_digits(&before) && W2.exponent == before.exponent) {
                sqrt_ended_alternating = 1;
                return saved_greater(&P, &before) ? choose_truncated_root(X, before, P)
                                                  : choose_truncated_root(X, P, before);
            }
        }
        if (precision < p0) {
            set_precision((int16_t)(2 * precision < p0 ? 2 * precision : p0));
        } else if (++full_steps >= sqrt_full_precision_steps) {
            return 1;
        }
    }
}

int work_reciprocal() { return quotient(integer(1), w0()); }

int work_factorial() {
    if (W0.count == 0) return integer_result(1);
    if (W0.sign == sign_minus) return fail(msg_negative_argument);
    if (!is_integer(W0)) return fail(msg_argument_not_integer);
    if (W0.exponent == 1 && (W0.digits[0] == 1 || W0.digits[0] == 2)) {
        work_copy(0, 2);
        return 1;
    }
    if (W0.exponent > 6) return fail(msg_overflow);
    int32_t n = leading_integer(W0, W0.exponent);
    work_set_integer(2, 6);
    return n < 4 ? 1 : work_multiply_factors(4, n, "factors");
}
