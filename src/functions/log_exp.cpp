#include "functions/log_exp.h"

#include "arith/add_subtract.h"
#include "arith/divide.h"
#include "arith/int_fract_round.h"
#include "arith/multiply.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "functions/constants.h"
#include "functions/roots.h"
#include "functions/saved_block.h"
#include "platform/messages.h"

int16_t ln_reduction_counts[5];

// The integer of the first n digit words of W0 (missing ones count 0).
static int32_t leading_integer(int n) {
    int32_t v = 0;
    for (int i = 0; i < n; i++) v = v * 10 + (i < W0.count ? W0.digits[i] : 0);
    return v;
}

static bool w0_is_integer() { return W0.count <= W0.exponent; }

// Whether two numbers are so far apart that adding the smaller one no longer
// changes the larger one's work_digits digits.
static bool term_negligible(int32_t sum_exponent, int32_t term_exponent) {
    int64_t d = (int64_t)sum_exponent - term_exponent;
    return (d < 0 ? -d : d) >= work_digits;
}

// ---------------------------------------------------------------- logarithm

// ln(1 - 10^-k) for k = 1 ... 5.
static int (*const ln_one_minus[6])(int) = {nullptr,        load_ln_0_9,    load_ln_0_99,
                                             load_ln_0_999, load_ln_0_9999, load_ln_0_99999};

// Whether the mantissa m = d0.d1d2... in W0 is at least 1 + 2 x 10^-k
// (for k = 1: at least 1.2), given that it is below 1 + 2 x 10^-(k-1).
static bool ln_reduce_more(int k) {
    if (k == 1) return W0.digits[0] > 1 || W0.digits[1] > 1;
    return W0.digits[k - 1] > 0 || W0.digits[k] > 1;
}

// m = m x (1 - 10^-k) in place: subtract the digits shifted k places right.
// While the count is below work_digits it grows by k and the product is
// exact; after that it is cut, the digit words past the count taking part
// as they stand.
static void ln_reduce_step(int k) {
    int c = W0.count;
    if (c < work_digits) W0.count = (int16_t)(c + k);
    int borrow = 0;
    for (int i = c - 1; i >= 0; i--) {
        int v = W0.digits[i + k] - W0.digits[i] - borrow;
        borrow = v < 0;
        W0.digits[i + k] = (int16_t)(borrow ? v + 10 : v);
    }
    W0.digits[k - 1] = (int16_t)(W0.digits[k - 1] - borrow);
}

// ln m for 0.99998 <= m < 1.00002 in W0: 2 (z + z^3/3 + z^5/5 + ...) with
// z = (m - 1)/(m + 1), |z| <= 10^-5, so each term gains ten digits; the sum
// stops when a term no longer reaches its last digit. S, Q, R as in the
// block. Result in W2.
static int ln_series(SavedNumber *S, SavedNumber *Q, SavedNumber *R) {
    work_copy(0, 1);
    work_set_integer(0, 1);
    if (!work_subtract()) return 0;
    work_save(2, Q);
    // For m < 1 the subtraction turned W0's sign; m + 1 needs it positive.
    W0.sign = sign_plus;
    if (!work_add()) return 0;
    work_copy(2, 0);
    work_restore(Q, 1);
    if (!work_divide()) return 0;
    work_save(2, R);
    work_save(2, S);
    work_copy(2, 0);
    work_copy(2, 1);
    if (!work_multiply()) return 0;
    work_save(2, Q);
    for (int32_t c = 1;;) {
        work_restore(R, 0);
        work_restore(Q, 1);
        if (!work_multiply()) return 0;
        work_save(2, R);
        c += 2;
        work_set_integer(0, c);
        work_copy(2, 1);
        if (!work_divide()) return 0;
        work_copy(2, 0);
        int32_t term_exponent = W0.exponent;
        work_restore(S, 1);
        if (!work_add()) return 0;
        if (term_negligible(W2.exponent, term_exponent) || W2.count == 0) break;
        work_save(2, S);
    }
    work_copy(2, 0);
    work_copy(2, 1);
    return work_add();
}

// W2 = W2 - n ln(1 - 10^-k), S as scratch.
static int ln_correct(int k, int n, SavedNumber *S) {
    if (n == 1) {
        (void)ln_one_minus[k](0);
        work_copy(2, 1);
        return work_subtract();
    }
    work_save(2, S);
    work_set_integer(0, n);
    (void)ln_one_minus[k](1);
    if (!work_multiply()) return 0;
    work_copy(2, 0);
    work_restore(S, 1);
    return work_subtract();
}

// W2 = W2 + a ln 10, S as scratch.
static int ln_add_decades(int32_t a, SavedNumber *S) {
    work_save(2, S);
    (void)load_ln_10(0);
    work_set_integer(1, a);
    if (!work_multiply()) return 0;
    work_restore(S, 0);
    work_copy(2, 1);
    return work_add();
}

// Whether 0.99998 <= x < 1. There ln x is -2 x 10^-5 or smaller in
// magnitude, and taking it as ln(10 x) - ln 10 would cancel five or more
// leading digits against the error of the reduction of 10 x (close to 10,
// it takes some sixty steps): the last digits shown would be wrong. The
// series converges for x itself as fast as for a reduced mantissa, so x is
// used as m unchanged, with a = 0 and no corrections.
static bool ln_just_below_one() {
    if (W0.exponent != 0) return false;
    int32_t lead = 0;
    for (int i = 0; i < 5; i++) lead = lead * 10 + W0.digits[i];
    return lead >= 99998;
}

static int ln_with_block(int32_t a, SavedNumber *block) {
    SavedNumber *S = &block[0], *Q = &block[1], *R = &block[2];
    if (!ln_series(S, Q, R)) return 0;
    for (int k = 5; k >= 1; k--)
        if (ln_reduction_counts[k - 1] != 0 && !ln_correct(k, ln_reduction_counts[k - 1], S)) return 0;
    if (a != 0 && !ln_add_decades(a, S)) return 0;
    return 1;
}

int work_ln() {
    if (W0.count == 0) return fail(msg_zero_argument);
    if (W0.sign == sign_minus) return fail(msg_negative_argument);
    if (W0.count == 1 && W0.exponent == 1 && W0.digits[0] == 1) {
        work_clear(2);
        return 1;
    }
    int32_t a = 0;
    for (int16_t &n : ln_reduction_counts) n = 0;
    if (!ln_just_below_one()) {
        // x = m x 10^a with 1 <= m < 10.
        a = wrap_sub(W0.exponent, 1);
        W0.exponent = 1;
        // Multiply m by 0.9, 0.99, ... 0.99999 until 1 <= m < 1.00002; each
        // factor's logarithm is added back at the end.
        for (int k = 1; k <= 5; k++) {
            int16_t n = 0;
            while (ln_reduce_more(k)) {
                ln_reduce_step(k);
                n++;
            }
            ln_reduction_counts[k - 1] = n;
        }
    }
    SavedNumber *block;
    if (!saved_block_allocate(3, &block)) return 0;
    int result = ln_with_block(a, block);
    saved_block_release(block);
    return result;
}

// Whether x is an exact power of ten (a single digit 1).
static bool w0_is_power_of_ten() { return W0.count == 1 && W0.digits[0] == 1 && W0.sign == sign_plus; }

int work_log10() {
    // ln x / ln 10 for x = 10^a is a ln 10 / ln 10 with a ln 10 cut to
    // work_digits (one digit short of exact once a >= 5), which stores as
    // a - 10^-precision (4.99999... for 1E5). The true logarithm is the
    // integer a: give it exactly.
    if (w0_is_power_of_ten()) {
        work_set_integer(2, wrap_sub(W0.exponent, 1));
        return 1;
    }
    if (!work_ln()) return 0;
    work_copy(2, 1);
    (void)load_ln_10(0);
    return work_divide();
}

// -------------------------------------------------------------- exponential

int16_t exp_halvings;

// t = e^y - 1 for 0 < y < 10^-7 in W0 by its Taylor series without the
// leading 1, each term gaining at least seven digits; the sum stops when a
// term no longer reaches t's last digit. Y, T as in the block. Result in W2.
static int exp_series_minus_one(SavedNumber *Y, SavedNumber *T) {
    work_save(0, Y);
    work_save(0, T);
    work_copy(0, 2);
    for (int32_t n = 1;;) {
        n++;
        work_restore(Y, 1);
        if (!work_multiply()) return 0;
        work_set_integer(0, n);
        work_copy(2, 1);
        if (!work_divide()) return 0;
        work_copy(2, 0);
        int32_t term_exponent = W0.exponent;
        bool term_zero = W0.count == 0;
        work_restore(T, 1);
        if (!work_add()) return 0;
        if (term_negligible(W2.exponent, term_exponent) || term_zero) break;
        work_save(2, T);
    }
    return 1;
}

// Undoes the halvings on t = e^y - 1 in W2: D = 2^k doublings of the
// exponent, each (1 + t)^2 - 1 = t (t + 2). Kept in this form, t carries
// the same relative error through every doubling; squaring 1 + t itself
// would multiply the last-digit error of the series sum by D (up to 2^24,
// more than the nine guard digits hold at high precision). Ends with 1 + t.
static int exp_undo_halvings(int32_t D, SavedNumber *T) {
    for (; D > 1; D /= 2) {
        work_save(2, T);
        work_copy(2, 1);
        work_set_integer(0, 2);
        if (!work_add()) return 0;
        work_copy(2, 0);
        work_restore(T, 1);
        if (!work_multiply()) return 0;
    }
    work_copy(2, 1);
    work_set_integer(0, 1);
    return work_add();
}

// e^f x e^N for the fraction f = D y (y in W0 after the halvings) and the
// integer part N.
static int exp_with_block(int32_t D, int32_t N, SavedNumber *block) {
    SavedNumber *Y = &block[0], *T = &block[1];
    if (!exp_series_minus_one(Y, T)) return 0;
    if (!exp_undo_halvings(D, T)) return 0;
    if (N != 0) {
        work_save(2, Y);
        work_set_integer(0, N);
        (void)load_e(1);
        if (!work_power()) return 0;
        work_copy(2, 0);
        work_restore(Y, 1);
        if (!work_multiply()) return 0;
    }
    return 1;
}

// Digits from .. from + n - 1 of ln 10 (counted from 0) into register k, as
// the value they carry in ln 10; cut to work_digits.
static void load_ln_10_digits(int k, int from, int n) {
    const ConstantEntry &c = constant_table[constant_ln_10];
    WorkRegister &w = work_register(k);
    work_clear(k);
    w.exponent = c.exponent - from;
    w.sign = sign_plus;
    if (from + n > constant_digits) n = constant_digits - from;
    for (int i = 0; i < n; i++) {
        int d = from + i;
        w.digits[i] = (int16_t)(c.pieces[d / 500][d % 500] - '0');
    }
    w.count = (int16_t)n;
    (void)work_normalize(k);
}

// e^x = 10^q e^r for 10^7 <= |x| < 10^9, with q = x / ln 10 truncated and
// r = x - q ln 10 below ln 10 in magnitude.
//
// e^x itself turns a relative error of x into one |x| times larger, so for
// x near 10^9 the result would need nine digits beyond the guard digits;
// powering e cut to work_digits loses them (up to 3.6 units of the last
// digit at e^500000000). Here r is formed from ln 10 in two parts, L1 = its
// first work_digits - 9 digits and L2 the next ones up to the table's
// 1100: q L1 is exact (q has at most 9 digits), x - q L1 is exact (it is
// below 3 with digits from 10^(10 - work_digits) on), and q L2 brings the
// error of r to q 10^-1099 at most. The decades are then exact.
static int exp_by_decades() {
    SavedNumber *X;
    if (!saved_block_allocate(1, &X)) return 0;
    work_save(0, X);
    int result = 0;
    do {
        const int hi_digits = work_digits - 9;
        work_copy(0, 1);
        (void)load_ln_10(0);
        if (!work_divide()) break;
        work_copy(2, 0);
        if (!work_integer_part()) break;
        int32_t q = W0.count == 0 ? 0 : leading_integer(W0.exponent);
        if (W0.sign == sign_minus) q = -q;
        load_ln_10_digits(1, 0, hi_digits);
        if (!work_multiply()) break;  // q L1, exact
        work_copy(2, 0);
        work_restore(X, 1);
        if (!work_subtract()) break;  // x - q L1, exact
        work_save(2, X);
        work_set_integer(0, q);
        load_ln_10_digits(1, hi_digits, work_digits);
        if (!work_multiply()) break;  // q L2
        work_copy(2, 0);
        work_restore(X, 1);
        if (!work_subtract()) break;  // r
        work_copy(2, 0);
        saved_block_release(X);
        X = nullptr;
        if (!work_exp()) break;
        W2.exponent = wrap_add(W2.exponent, q);
        result = work_normalize(2);
    } while (false);
    saved_block_release(X);
    return result;
}

int work_exp() {
    if (W0.count == 0) {
        work_set_integer(2, 1);
        return 1;
    }
    if (W0.exponent > 9) return fail(msg_overflow);
    if (W0.exponent >= 8) return exp_by_decades();
    if (w0_is_integer()) {
        (void)load_e(1);
        return work_power();
    }
    bool negative = W0.sign == sign_minus;
    W0.sign = sign_plus;
    int32_t N = 0;
    if (W0.exponent > 0) {
        N = leading_integer(W0.exponent);
        for (int i = 0; i < W0.exponent; i++) W0.digits[i] = 0;
        (void)work_normalize(0);
    }
    // Halve f until it is below 10^-7: D = 2^k <= 2^24.
    int32_t D = 1;
    exp_halvings = 0;
    while (W0.exponent >= -6) {
        work_halve(0);
        work_copy(2, 0);
        D *= 2;
        exp_halvings++;
    }
    SavedNumber *block;
    if (!saved_block_allocate(2, &block)) return 0;
    int result = exp_with_block(D, N, block);
    saved_block_release(block);
    if (!result) return 0;
    if (negative) {
        work_copy(2, 0);
        work_set_integer(1, 1);
        return work_divide();
    }
    return 1;
}

// 10^x for a non-integer x = v + f (v its integer part toward zero, f the
// fraction with x's sign): e^(f ln 10) shifted by v decades. The integer
// part is split off exactly because x ln 10 carries an error of a unit in
// its last digit, which e^(x ln 10) turns into a relative error as large as
// x ln 10 itself: for |x| near 10^8 that is more than the guard digits hold.
static int exp10_fraction() {
    int32_t v = 0;
    if (W0.exponent > 0) {
        v = leading_integer(W0.exponent);
        if (W0.sign == sign_minus) v = -v;
        for (int i = 0; i < W0.exponent; i++) W0.digits[i] = 0;
        (void)work_normalize(0);
    }
    (void)load_ln_10(1);
    if (!work_multiply()) return 0;
    work_copy(2, 0);
    if (!work_exp()) return 0;
    W2.exponent = wrap_add(W2.exponent, v);
    return work_normalize(2);
}

int work_exp10() {
    if (W0.count == 0) {
        work_set_integer(2, 1);
        return 1;
    }
    if (W0.exponent > 9) {
        if (W0.sign == sign_minus) {
            work_clear(2);
            return 1;
        }
        return fail(msg_overflow);
    }
    if (!w0_is_integer()) return exp10_fraction();
    int32_t v = leading_integer(W0.exponent);
    if (W0.sign == sign_minus) v = -v;
    work_clear(2);
    W2.exponent = wrap_add(v, 1);
    W2.sign = sign_plus;
    W2.count = 1;
    W2.digits[0] = 1;
    return 1;
}

// -------------------------------------------------------------------- power

// y^n for the integer n = |x| < 10^9 by binary powering from the left, B
// holding y. Result in W2; *underflow set when a product fell to zero.
static int power_integer(int32_t n, SavedNumber *B, bool *underflow) {
    // The bits of n below its leading 1, followed by a marker bit.
    uint32_t M = 2u * (uint32_t)n + 1u;
    while (!(M & 0x80000000u)) M <<= 1;
    M <<= 1;
    work_copy(1, 2);
    while (M != 0x80000000u) {
        work_copy(2, 0);
        work_copy(2, 1);
        if (!work_multiply()) return 0;
        if (W2.count == 0) return *underflow = true, 1;
        if (M & 0x80000000u) {
            work_restore(B, 0);
            work_copy(2, 1);
            if (!work_multiply()) return 0;
            if (W2.count == 0) return *underflow = true, 1;
        }
        M <<= 1;
    }
    return 1;
}

int work_power() {
    if (W1.count == 0) {
        work_clear(2);
        return 1;
    }
    if (W0.count == 0) {
        work_set_integer(2, 1);
        return 1;
    }
    if (W0.exponent > 9) return fail(msg_overflow);
    SavedNumber *B;
    if (w0_is_integer()) {
        if (!saved_block_allocate(1, &B)) return 0;
        work_save(1, B);
        bool negative = W0.sign == sign_minus;
        int32_t n = leading_integer(W0.exponent);
        bool underflow = false;
        int result = power_integer(n, B, &underflow);
        saved_block_release(B);
        if (!result) return 0;
        // A power below the exponent range is zero; its reciprocal cannot be
        // represented, so that fails without a message.
        if (underflow) {
            work_clear(2);
            return negative ? 0 : 1;
        }
        if (negative) {
            work_copy(2, 0);
            work_set_integer(1, 1);
            return work_divide();
        }
        return 1;
    }
    if (!saved_block_allocate(1, &B)) return 0;
    work_save(0, B);
    work_copy(1, 0);
    int result = work_ln();
    if (result) {
        work_copy(2, 1);
        work_restore(B, 0);
        result = work_multiply();
    }
    saved_block_release(B);
    if (!result) return 0;
    work_copy(2, 0);
    return work_exp();
}
