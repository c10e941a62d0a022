#include "functions/hyperbolic.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "arith/add_subtract.h"
#include "arith/divide.h"
#include "arith/multiply.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "functions/constants.h"
#include "functions/exponential.h"
#include "functions/logarithm.h"
#include "functions/raised_precision.h"
#include "functions/roots.h"
#include "functions/saved_block.h"
#include "platform/messages.h"

namespace {

// Guard digits beyond those of work_digits while a hyperbolic function runs.
constexpr int extra_digits = 10;

// The SavedNumbers of one call, released on every path out.
struct Block {
    SavedNumber *s = nullptr;
    ~Block() {
        if (s) saved_block_release(s);
    }
};
enum { A, B, C, D, E, block_size };

bool is_zero(const SavedNumber *s) { return s->count == 0; }

// out = routine(W1 = y, W0 = x), through the work registers.
[[nodiscard]] int apply(int (*routine)(), const SavedNumber *y, const SavedNumber *x, SavedNumber *out) {
    work_restore(y, 1);
    work_restore(x, 0);
    if (!routine()) return 0;
    work_save(2, out);
    return 1;
}

[[nodiscard]] int add(const SavedNumber *y, const SavedNumber *x, SavedNumber *out) {
    return apply(work_add, y, x, out);
}
[[nodiscard]] int subtract(const SavedNumber *y, const SavedNumber *x, SavedNumber *out) {
    return apply(work_subtract, y, x, out);
}
[[nodiscard]] int multiply(const SavedNumber *y, const SavedNumber *x, SavedNumber *out) {
    return apply(work_multiply, y, x, out);
}
[[nodiscard]] int divide(const SavedNumber *y, const SavedNumber *x, SavedNumber *out) {
    return apply(work_divide, y, x, out);
}

// out = y / d for a small integer d > 0.
[[nodiscard]] int divide_by(const SavedNumber *y, int32_t d, SavedNumber *out) {
    work_restore(y, 1);
    work_set_integer(0, d);
    if (!work_divide()) return 0;
    work_save(2, out);
    return 1;
}

// out = y + n for a small integer n.
[[nodiscard]] int add_integer(const SavedNumber *y, int32_t n, SavedNumber *out) {
    work_restore(y, 1);
    work_set_integer(0, n);
    if (!work_add()) return 0;
    work_save(2, out);
    return 1;
}

// out = routine(W0 = x) for a one-argument routine (square root, logarithm).
[[nodiscard]] int apply1(int (*routine)(), const SavedNumber *x, SavedNumber *out) {
    work_restore(x, 0);
    if (!routine()) return 0;
    work_save(2, out);
    return 1;
}

// out = sqrt(x) for x > 0: Newton's iteration at the full working length
// from a double estimate just above the root, so that the iterates fall
// towards the root and the first one that no longer falls ends it, within a
// unit or two of the last work digit whatever the digits of x. (Doubling the
// working length on the way, as the square root of SQRT does, can stop early
// when x has more digits than an early stage holds, as 1 + 10^-24 does.)
[[nodiscard]] int square_root(const SavedNumber *x_in, SavedNumber *out) {
    const SavedNumber copy = *x_in, *x = &copy;  // out may be x_in
    int32_t e = x->exponent;
    double m = 0;
    for (int j = 0; j < 17; j++) m = m * 10 + (j < x->count ? x->digits[j] : 0);
    m *= 1e-17;  // x = m 10^e, 0.1 <= m < 1
    if (e % 2 != 0) {
        m *= 10;
        e -= 1;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.16e", std::sqrt(m) * (1 + 1e-12));
    // text: d.dddddddddddddddde[+-]XX, the root of m in [0.3, 3.2).
    saved_clear(out);
    int count = 0;
    for (const char *c = text; *c != 'e'; c++)
        if (*c != '.') out->digits[count++] = (int16_t)(*c - '0');
    while (count > 1 && out->digits[count - 1] == 0) out->digits[--count] = 0;
    out->count = (int16_t)count;
    out->exponent = std::atoi(std::strchr(text, 'e') + 1) + 1 + e / 2;
    out->sign = sign_plus;
    for (int step = 0; step < 64; step++) {
        work_restore(x, 1);
        work_restore(out, 0);
        if (!work_divide()) return 0;
        work_copy(2, 1);
        work_restore(out, 0);
        if (!work_add()) return 0;
        work_copy(2, 0);
        work_halve(0);
        bool falls = W2.exponent != out->exponent ? W2.exponent < out->exponent : false;
        if (W2.exponent == out->exponent) {
            int n = W2.count > out->count ? W2.count : out->count;
            for (int j = 0; j < n; j++) {
                int a = j < W2.count ? W2.digits[j] : 0, b = j < out->count ? out->digits[j] : 0;
                if (a != b) {
                    falls = a < b;
                    break;
                }
            }
        }
        if (!falls) break;
        work_save(2, out);
    }
    return 1;
}

// Whether a term no longer reaches the last work digit of a sum.
bool negligible(const SavedNumber *term, const SavedNumber *sum) {
    return is_zero(term) || (int64_t)sum->exponent - term->exponent > work_digits;
}

// 0 < a < 0.5?
bool below_half(const SavedNumber *a) { return a->exponent < 0 || (a->exponent == 0 && a->digits[0] < 5); }

// Whether a^2 lies beyond the last work digit, so that f(a) = a + c a^3 is a
// to every work digit for the odd functions and cosh a is 1.
bool tiny(const SavedNumber *a) { return -2 * (int64_t)a->exponent >= work_digits - 2; }

// W2 = a - one unit of the last work digit: a tiny a's tanh and arsinh
// (a - a^3/3, a - a^3/6), lying just below a, cut to the work digits.
void just_below(const SavedNumber *a) {
    work_restore(a, 2);
    int n = W2.count;
    while (n < work_digits) W2.digits[n++] = 0;
    W2.count = work_digits;
    for (int j = work_digits - 1; j >= 0; j--) {
        if (W2.digits[j] > 0) {
            W2.digits[j]--;
            break;
        }
        W2.digits[j] = 9;
    }
    (void)work_normalize(2);  // a leading 0 goes; the exponent only falls
}

// sinh a for 0 < a < 0.5 by a + a^3/3! + a^5/5! + ...; every term positive.
// Uses B, C, D; the result in out.
[[nodiscard]] int sinh_series(const SavedNumber *a, SavedNumber *n, SavedNumber *out) {
    SavedNumber *square = &n[B], *term = &n[C], *sum = &n[D];
    if (!multiply(a, a, square)) return 0;
    saved_copy(a, term);
    saved_copy(a, sum);
    for (int32_t k = 1;; k++) {
        if (!multiply(term, square, term) || !divide_by(term, (2 * k) * (2 * k + 1), term)) return 0;
        if (negligible(term, sum)) break;
        if (!add(sum, term, sum)) return 0;
    }
    saved_copy(sum, out);
    return 1;
}

// arsinh a for 0 < a < 0.5 by a - (1/2) a^3/3 + (1 3)/(2 4) a^5/5 - ...:
// the terms fall by a^2 (2k-1)^2 / (2k (2k+1)) < 1/4 each, so the sum
// loses no digit to the alternation. Uses B, C, D; the result in out.
[[nodiscard]] int arsinh_series(const SavedNumber *a, SavedNumber *n, SavedNumber *out) {
    SavedNumber *square = &n[B], *term = &n[C], *sum = &n[D];
    if (!multiply(a, a, square)) return 0;
    saved_copy(a, term);
    saved_copy(a, sum);
    for (int32_t k = 1;; k++) {
        if (!multiply(term, square, term)) return 0;
        work_restore(term, 1);
        work_set_integer(0, (2 * k - 1) * (2 * k - 1));
        if (!work_multiply()) return 0;
        work_save(2, term);
        if (!divide_by(term, (2 * k) * (2 * k + 1), term)) return 0;
        if (negligible(term, sum)) break;
        if (!(k % 2 ? subtract(sum, term, sum) : add(sum, term, sum))) return 0;
    }
    saved_copy(sum, out);
    return 1;
}

// artanh y for 0 < y < 0.5 by y + y^3/3 + y^5/5 + ...; every term positive.
// Uses B, C, D, E; the result in out.
[[nodiscard]] int artanh_series(const SavedNumber *y, SavedNumber *n, SavedNumber *out) {
    SavedNumber *square = &n[B], *power = &n[C], *sum = &n[D], *term = &n[E];
    if (!multiply(y, y, square)) return 0;
    saved_copy(y, power);
    saved_copy(y, sum);
    for (int32_t k = 1;; k++) {
        if (!multiply(power, square, power) || !divide_by(power, 2 * k + 1, term)) return 0;
        if (negligible(term, sum)) break;
        if (!add(sum, term, sum)) return 0;
    }
    saved_copy(sum, out);
    return 1;
}

// The digit of ln 10 = 2.302585... at place 10^-i (i = 0 is its units
// digit), 0 above the units and beyond the table's digits.
int ln10_digit(int i) {
    static int8_t digits[constant_digits];
    static bool ready = false;
    if (!ready) {
        const ConstantEntry &c = constant_table[constant_ln_10];
        int at = 0;
        for (const char *piece : c.pieces)
            for (const char *q = piece; *q != '\0' && at < constant_digits; q++) digits[at++] = (int8_t)(*q - '0');
        ready = true;
    }
    int index = i + constant_table[constant_ln_10].exponent - 1;
    return index >= 0 && index < constant_digits ? digits[index] : 0;
}

// e^a for a >= 0 (below 10^10) as W2 x 10^n: n = floor(a / ln 10) and
// W2 = e^r with r = a - n ln 10, the reduction done exactly on fixed-point
// digits with ln 10 to as many places as the constant table holds beyond
// work_digits, so that r keeps work_digits digits of its own however large
// n is. 0 after a message.
[[nodiscard]] int exp_parts(const SavedNumber *a, int64_t *n_out) {
    constexpr int int_places = 12;
    int frac_places = work_digits + 12 < constant_digits - 2 ? work_digits + 12 : constant_digits - 2;
    int len = int_places + frac_places;
    static int8_t x[int_places + constant_digits], p[int_places + constant_digits];
    std::memset(x, 0, (size_t)len);
    std::memset(p, 0, (size_t)len);
    // Position i holds the digit of place 10^(int_places - 1 - i).
    for (int j = 0; j < a->count; j++) {
        int64_t pos = (int64_t)int_places - a->exponent + j;
        if (pos >= 0 && pos < len) x[pos] = (int8_t)a->digits[j];
    }
    double estimate = 0;
    for (int j = 0; j < 17 && j < a->count; j++) estimate = estimate * 10 + a->digits[j];
    estimate *= std::pow(10.0, (double)a->exponent - (a->count < 17 ? a->count : 17));
    int64_t n = (int64_t)std::floor(estimate / 2.302585092994045684);
    if (n < 0) n = 0;
    *n_out = n;
    // p = n x ln 10, from the last place up.
    int64_t carry = 0;
    for (int pos = len - 1; pos >= 0; pos--) {
        int64_t t = (int64_t)ln10_digit(pos - int_places + 1) * n + carry;
        p[pos] = (int8_t)(t % 10);
        carry = t / 10;
    }
    // r = x - p, exact, with its sign.
    int cmp = std::memcmp(x, p, (size_t)len);
    const int8_t *big = cmp >= 0 ? x : p, *small = cmp >= 0 ? p : x;
    static int8_t r[int_places + constant_digits];
    int borrow = 0;
    for (int pos = len - 1; pos >= 0; pos--) {
        int v = big[pos] - small[pos] - borrow;
        borrow = v < 0;
        r[pos] = (int8_t)(borrow ? v + 10 : v);
    }
    work_clear(0);
    int first = 0;
    while (first < len && r[first] == 0) first++;
    if (first < len) {
        int count = len - first < work_digits ? len - first : work_digits;
        for (int j = 0; j < count; j++) W0.digits[j] = r[first + j];
        W0.count = (int16_t)count;
        W0.exponent = int_places - first;
        W0.sign = cmp >= 0 ? sign_plus : sign_minus;
        if (!work_normalize(0)) return 0;
    }
    return work_exp();
}

// sinh a (sign -1) or cosh a (sign +1) for a >= 0.5 from e^a = 10^n e^r:
// (e^a -+ e^-a) / 2, the second term left out once it lies beyond the last
// work digit. Uses B, C; the result in W2.
[[nodiscard]] int sinh_cosh_large(const SavedNumber *a, int sign, SavedNumber *n) {
    if (a->exponent > 10) return fail(msg_overflow);
    int64_t shift;
    if (!exp_parts(a, &shift)) return 0;
    if (shift > (int64_t)max_exponent + 2) return fail(msg_overflow);
    if (shift <= (work_digits + 4) / 2) {
        SavedNumber *big = &n[B], *inverse = &n[C];
        work_save(2, big);
        big->exponent += (int32_t)shift;
        work_set_integer(1, 1);
        work_copy(2, 0);
        if (!work_divide()) return 0;
        W2.exponent -= (int32_t)shift;
        work_save(2, inverse);
        if (!apply(sign < 0 ? work_subtract : work_add, big, inverse, big)) return 0;
        work_restore(big, 0);
        work_halve(0);
        return 1;
    }
    work_copy(2, 0);
    work_halve(0);
    W2.exponent = (int32_t)(W2.exponent + shift);
    if (W2.exponent > max_exponent) return fail(msg_overflow);
    return 1;
}

// ln a + ln 2 for a so large that sqrt(a^2 +- 1) is a to every work digit.
[[nodiscard]] int ln_of_twice(const SavedNumber *a, SavedNumber *n) {
    SavedNumber *two = &n[B], *ln_a = &n[C];
    if (!apply1(work_ln, a, ln_a)) return 0;
    saved_set_integer(two, 2);
    if (!apply1(work_ln, two, two)) return 0;
    if (!add(ln_a, two, ln_a)) return 0;
    work_restore(ln_a, 2);
    return 1;
}

// Runs f(a, block) on |W0| with the raised precision and a block of
// SavedNumbers, puts the sign of W0 on the result when odd, and gives the
// result in W2. Zero gives zero_result (0 or 1) at once.
[[nodiscard]] int run(int (*f)(SavedNumber *a, SavedNumber *n), bool odd, int zero_result) {
    if (W0.count == 0) {
        if (zero_result)
            work_set_integer(2, 1);
        else
            work_clear(2);
        return 1;
    }
    int16_t sign = W0.sign;
    RaisedPrecision raised(extra_digits);
    Block block;
    if (!saved_block_allocate(block_size, &block.s)) return 0;
    W0.sign = sign_plus;
    work_save(0, &block.s[A]);
    if (!f(&block.s[A], block.s)) return 0;
    if (odd && sign == sign_minus && W2.count != 0) W2.sign = sign_minus;
    return 1;
}

int sinh_of(SavedNumber *a, SavedNumber *n) {
    if (below_half(a)) {
        if (!sinh_series(a, n, a)) return 0;
        work_restore(a, 2);
        return 1;
    }
    return sinh_cosh_large(a, -1, n);
}

// cosh a = 1 + 2 sinh^2(a/2) below 0.5: never below 1, nothing cancels.
int cosh_of(SavedNumber *a, SavedNumber *n) {
    if (below_half(a)) {
        work_restore(a, 0);
        work_halve(0);
        work_save(2, a);
        if (!sinh_series(a, n, a) || !multiply(a, a, a) || !add(a, a, a) || !add_integer(a, 1, a)) return 0;
        work_restore(a, 2);
        return 1;
    }
    return sinh_cosh_large(a, +1, n);
}

// tanh a = sinh a / (1 + 2 sinh^2(a/2)) below 0.5, 1 - 2 / (e^2a + 1)
// above, and the work digits of 1 - 0 (all nines) once e^-2a lies beyond
// them.
int tanh_of(SavedNumber *a, SavedNumber *n) {
    if (tiny(a)) {
        just_below(a);
        return 1;
    }
    if (below_half(a)) {
        SavedNumber *s = &n[E];
        if (!sinh_series(a, n, s)) return 0;
        work_restore(a, 0);
        work_halve(0);
        work_save(2, a);
        if (!sinh_series(a, n, a) || !multiply(a, a, a) || !add(a, a, a) || !add_integer(a, 1, a) || !divide(s, a, a))
            return 0;
        work_restore(a, 2);
        return 1;
    }
    double a_estimate = a->exponent > 5 ? 1e6 : 0;
    if (a->exponent <= 5) {
        for (int j = 0; j < 6; j++) a_estimate = a_estimate * 10 + (j < a->count ? a->digits[j] : 0);
        a_estimate *= std::pow(10.0, a->exponent - 6);
    }
    if (a_estimate > 1.1513 * (work_digits + 2) + 1) {
        work_clear(2);
        for (int j = 0; j < work_digits; j++) W2.digits[j] = 9;
        W2.count = work_digits;
        W2.sign = sign_plus;
        return 1;
    }
    int64_t shift;
    if (!add(a, a, a) || !exp_parts(a, &shift)) return 0;
    W2.exponent = (int32_t)(W2.exponent + shift);
    work_save(2, a);
    if (!add_integer(a, 1, a)) return 0;
    saved_set_integer(&n[B], 2);
    if (!divide(&n[B], a, a)) return 0;
    saved_set_integer(&n[B], 1);
    if (!subtract(&n[B], a, a)) return 0;
    work_restore(a, 2);
    return 1;
}

// arsinh a by its series below 0.5, ln(a + sqrt(a^2 + 1)) above, ln 2a once
// a^2 + 1 is a^2 to every work digit.
int asinh_of(SavedNumber *a, SavedNumber *n) {
    SavedNumber *root = &n[E];
    if (tiny(a)) {
        just_below(a);
        return 1;
    }
    if (below_half(a)) {
        if (!arsinh_series(a, n, a)) return 0;
        work_restore(a, 2);
        return 1;
    }
    if (a->exponent > work_digits / 2 + 3) return ln_of_twice(a, n);
    if (!multiply(a, a, root) || !add_integer(root, 1, root) || !square_root(root, root)) return 0;
    if (!add(a, root, a)) return 0;
    work_restore(a, 0);
    return work_ln();
}

// arcosh x = arsinh s with s = sqrt((x - 1)(x + 1)), which has no
// cancellation near 1: the series of arsinh below s = 0.5, ln(x + s) above,
// and ln 2x for very large x.
int acosh_of(SavedNumber *x, SavedNumber *n) {
    if (x->exponent > work_digits / 2 + 3) return ln_of_twice(x, n);
    SavedNumber *s = &n[E], *plus_one = &n[B];
    if (!add_integer(x, -1, s) || !add_integer(x, 1, plus_one) || !multiply(s, plus_one, s) || !square_root(s, s))
        return 0;
    if (below_half(s)) {
        if (!arsinh_series(s, n, s)) return 0;
        work_restore(s, 2);
        return 1;
    }
    if (!add(x, s, s)) return 0;
    work_restore(s, 0);
    return work_ln();
}

// artanh a by its series below 0.5, ln((1 + a) / (1 - a)) / 2 above.
int atanh_of(SavedNumber *a, SavedNumber *n) {
    if (below_half(a)) {
        if (!artanh_series(a, n, a)) return 0;
        work_restore(a, 2);
        return 1;
    }
    SavedNumber *one_minus = &n[B];
    saved_set_integer(one_minus, 1);
    if (!subtract(one_minus, a, one_minus) || !add_integer(a, 1, a) || !divide(a, one_minus, a) ||
        !apply1(work_ln, a, a))
        return 0;
    work_restore(a, 0);
    work_halve(0);
    return 1;
}

}  // namespace

int work_sinh() { return run(sinh_of, true, 0); }
int work_cosh() { return run(cosh_of, false, 1); }
int work_tanh() { return run(tanh_of, true, 0); }
int work_asinh() { return run(asinh_of, true, 0); }

int work_acosh() {
    // Below 1 (zero and negative numbers included) there is no real arcosh.
    if (W0.sign != sign_plus || W0.exponent < 1) return fail(msg_argument_invalid);
    if (W0.exponent == 1 && W0.count == 1 && W0.digits[0] == 1) {
        work_clear(2);  // arcosh 1 = 0 exactly
        return 1;
    }
    return run(acosh_of, false, 0);
}

int work_atanh() {
    if (W0.count != 0 && W0.exponent >= 1) return fail(msg_argument_invalid);
    return run(atanh_of, true, 0);
}
