// Exact integer kernels under multiplication and division: a digit string
// (one decimal digit per 16-bit word, most significant first) read as an
// integer in base 10^8, multiplied or divided there, and written back as
// digits. The results are exact, so they equal digit-by-digit schoolbook work.
#pragma once
#include <cassert>
#include <cstdint>

#include "arith/number.h"
#include "arith/simd.h"

constexpr uint32_t limb_base = 100000000;  // 10^8: a product of two limbs fits 64 bits with room for sums
constexpr int limb_digits = 8;
constexpr int max_limbs = (max_buffer_digits + limb_digits - 1) / limb_digits;  // 272

// The integer of digits[0 .. count) as limbs, least significant first;
// returns the number of limbs, (count + 7) / 8.
int limbs_from_digits(const int16_t *digits, int count, uint32_t *limbs);

// The same for digits[0 .. count) followed by zeros up to `length` digits,
// the integer of the first `length` digits with digits[count ..] taken as 0.
int limbs_from_padded_digits(const int16_t *digits, int count, int length, uint32_t *limbs);

// Writes the integer of limbs[0 .. limb_count) as exactly `count` digits,
// right-aligned in digits[0 .. count): leading positions get zeros, and
// limb digits beyond `count` places must be zero.
void limbs_to_digits(const uint32_t *limbs, int limb_count, int16_t *digits, int count);

// The same for the leading `keep` positions only (keep <= count): positions
// 0 .. keep - 1 of the count-digit form are written, the rest left alone.
void limbs_to_leading_digits(const uint32_t *limbs, int limb_count, int16_t *digits, int count, int keep);

// Positions from .. to - 1 of the count-digit form (0 <= from <= to <= count)
// written to out[0 .. to - from); nothing else is written.
void limbs_to_digit_range(const uint32_t *limbs, int limb_count, int count, int from, int to, int16_t *out);

// Number of decimal digits of the integer of limbs[0 .. limb_count), 0 for zero.
int limbs_digit_count(const uint32_t *limbs, int limb_count);

// p[0 .. lx + ly) = x * y exactly (lx, ly >= 1, each at most max_limbs).
void limbs_multiply(const uint32_t *x, int lx, const uint32_t *y, int ly, uint32_t *p);

// p[0 .. 2 lx) = x^2 exactly (1 <= lx <= max_limbs), as limbs_multiply(x,
// lx, x, lx, p) gives it, with each product of two different limbs formed once.
void limbs_square(const uint32_t *x, int lx, uint32_t *p);

// The leading `keep` digits of the total-digit form of x * y after its f
// leading zero positions, written to digits[0 .. keep - f) as
// limbs_to_digit_range(.., f, keep, digits) would write them from the exact
// product, where keep = min(total, f + kept_after_first); f goes to
// *leading_zeros. Computed from the product's columns k0 and up only. Returns 0, having written nothing, when
// the columns below k0 could change those digits (then the caller forms the
// whole product). Needs 1 <= k0 and x, y non-zero.
[[nodiscard]] int limbs_multiply_leading(const uint32_t *x, int lx, const uint32_t *y, int ly, int k0, int total,
                                         int kept_after_first, int16_t *digits, int *leading_zeros);

// q[0 .. lu - lv + 1) = floor(u / v) and u[0 .. lv) = u mod v, the limbs of u
// from lv on becoming zero. Needs lu >= lv >= 1, v's top limb non-zero,
// lv <= max_limbs and lu <= 2 * max_limbs (the
// delayed borrows are proved to stay within 64 bits up to that length).
void limbs_divide(uint32_t *u, int lu, const uint32_t *v, int lv, uint32_t *q);

// The length of x[0 .. n) without its leading zero limbs.
inline int limbs_trimmed(const uint32_t *x, int n) {
    while (n > 0 && x[n - 1] == 0) n--;
    return n;
}

// Compares the integers of x[0 .. lx) and y[0 .. ly): -1, 0 or 1.
inline int limbs_compare(const uint32_t *x, int lx, const uint32_t *y, int ly) {
    lx = limbs_trimmed(x, lx);
    ly = limbs_trimmed(y, ly);
    if (lx != ly) return lx < ly ? -1 : 1;
    for (int i = lx - 1; i >= 0; i--)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    return 0;
}

// a[0 .. n) += b[0 .. m), m <= n; returns the carry out of a's top limb.
// The carries over b's limbs are taken by arithmetic, not by a branch that
// random limbs would mispredict; past them the carry runs until it dies.
inline uint32_t limbs_add_in_place(uint32_t *a, int n, const uint32_t *b, int m) {
    uint32_t carry = 0;
    int i = 0;
    for (; i < m; i++) {
        const uint32_t t = a[i] + b[i] + carry;
        carry = t >= limb_base;
        a[i] = t - (limb_base & (0u - carry));
    }
    for (; carry != 0 && i < n; i++) {
        carry = a[i] == limb_base - 1;
        a[i] = carry ? 0 : a[i] + 1;
    }
    return carry;
}

// a[0 .. n) -= b[0 .. m), m <= n and a >= b, borrows as limbs_add_in_place carries.
inline void limbs_subtract_in_place(uint32_t *a, int n, const uint32_t *b, int m) {
    int64_t borrow = 0;
    int i = 0;
    for (; i < m; i++) {
        const int64_t t = (int64_t)a[i] - b[i] - borrow;
        borrow = (int64_t)((uint64_t)t >> 63);
        a[i] = (uint32_t)(t + (-borrow & (int64_t)limb_base));
    }
    for (; borrow != 0 && i < n; i++) {
        borrow = a[i] == 0;
        a[i] = borrow ? limb_base - 1 : a[i] - 1;
    }
    assert(borrow == 0);
}

// out[0 .. n) = a + b over n limbs (out apart from a and b), returning the
// carry out of the top. A limb's own carry (its sum at least the base) is
// known from its two limbs alone, and a carry arriving passes on only
// through a limb whose sum, its own carry taken off, is base - 1. So when no
// such limb receives one, every limb is its sum less its own carry plus its
// neighbour's, in one pass that does not wait; otherwise the carrying loop
// runs.
__attribute__((always_inline)) inline uint32_t limbs_add(const uint32_t *a, const uint32_t *b, int n,
                                                         uint32_t *__restrict out) {
    if (n <= 0) return 0;
    uint32_t passed_on = 0;
    out[0] = a[0] + b[0] - (a[0] + b[0] >= limb_base ? limb_base : 0);
    for (int i = 1; i < n; i++) {
        const uint32_t sum = a[i] + b[i], below = a[i - 1] + b[i - 1];
        const uint32_t t = sum - (sum >= limb_base ? limb_base : 0) + (below >= limb_base ? 1 : 0);
        passed_on |= (t == limb_base ? 1 : 0);
        out[i] = t;
    }
    if (passed_on == 0) return a[n - 1] + b[n - 1] >= limb_base ? 1 : 0;
    uint32_t carry = 0;
    for (int i = 0; i < n; i++) {
        const uint32_t t = a[i] + b[i] + carry;
        carry = t >= limb_base ? 1 : 0;
        out[i] = t - (carry ? limb_base : 0);
    }
    return carry;
}

// out[0 .. n) = a - b over n limbs (out apart from a and b), returning the
// borrow out of the top, by the same reasoning: a limb's own borrow (a_i <
// b_i) is known at once, and a borrow arriving passes on only through a limb
// whose difference, its own borrow taken off, is zero.
__attribute__((always_inline)) inline uint32_t limbs_subtract(const uint32_t *a, const uint32_t *b, int n,
                                                              uint32_t *__restrict out) {
    if (n <= 0) return 0;
    const int32_t base = (int32_t)limb_base;
    int32_t passed_on = 0;
    {
        const int32_t d = (int32_t)a[0] - (int32_t)b[0];
        out[0] = (uint32_t)(d + (d < 0 ? base : 0));
    }
    for (int i = 1; i < n; i++) {
        const int32_t d = (int32_t)a[i] - (int32_t)b[i], below = (int32_t)a[i - 1] - (int32_t)b[i - 1];
        const int32_t t = d + (d < 0 ? base : 0) - (below < 0 ? 1 : 0);
        passed_on |= (t < 0 ? 1 : 0);
        out[i] = (uint32_t)t;
    }
    if (passed_on == 0) return a[n - 1] < b[n - 1] ? 1 : 0;
    int32_t borrow = 0;
    for (int i = 0; i < n; i++) {
        const int32_t t = (int32_t)a[i] - (int32_t)b[i] - borrow;
        borrow = t < 0 ? 1 : 0;
        out[i] = (uint32_t)(t + (borrow ? base : 0));
    }
    return (uint32_t)borrow;
}

// p = x f exactly (p may be x); f < 10^11, so that x_i f + carry < 10^19
// fits 64 bits. Returns p's length, at most lx + 2.
inline int limbs_multiply_small(const uint32_t *x, int lx, uint64_t f, uint32_t *p) {
    uint64_t carry = 0;
    for (int i = 0; i < lx; i++) {
        const uint64_t t = (uint64_t)x[i] * f + carry;
        carry = t / limb_base;
        p[i] = (uint32_t)(t - carry * limb_base);
    }
    int n = lx;
    for (; carry != 0; n++) {
        const uint64_t next = carry / limb_base;
        p[n] = (uint32_t)(carry - next * limb_base);
        carry = next;
    }
    return n;
}

// Columns acc[0 .. n) of a product (each below 2^64) written as limbs
// p[0 .. n) in base 10^8; returns the carry out of the top column. Each
// carry waits on the one below, so the columns are carried as four
// independent runs over their quarters, each starting from carry 0, and then
// the carry out of each quarter is added into the next one (and what passes
// through all of its limbs into the carry out of that quarter): the same
// limbs as one run from the bottom, since both write the one base-10^8 form
// of the same integer.
inline uint64_t limbs_carry_columns(const uint64_t *acc, int n, uint32_t *p) {
    auto carry_run = [&](int from, int to, uint64_t c) {
        for (int k = from; k < to; k++) {
            const uint64_t t = acc[k] + c;
            c = t / limb_base;
            p[k] = (uint32_t)(t - c * limb_base);
        }
        return c;
    };
    if (n < 32) return carry_run(0, n, 0);
    const int q = n / 4, s1 = q, s2 = 2 * q, s3 = 3 * q;
    uint64_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
    for (int k = 0; k < q; k++) {
        const uint64_t t0 = acc[k] + c0, t1 = acc[s1 + k] + c1, t2 = acc[s2 + k] + c2, t3 = acc[s3 + k] + c3;
        c0 = t0 / limb_base, c1 = t1 / limb_base, c2 = t2 / limb_base, c3 = t3 / limb_base;
        p[k] = (uint32_t)(t0 - c0 * limb_base), p[s1 + k] = (uint32_t)(t1 - c1 * limb_base);
        p[s2 + k] = (uint32_t)(t2 - c2 * limb_base), p[s3 + k] = (uint32_t)(t3 - c3 * limb_base);
    }
    c3 = carry_run(s3 + q, n, c3);
    // A carry added into limbs already below the base, until it dies out.
    auto add_into = [&](int from, int to, uint64_t c) {
        for (int k = from; k < to && c != 0; k++) {
            const uint64_t t = p[k] + c;
            c = t / limb_base;
            p[k] = (uint32_t)(t - c * limb_base);
        }
        return c;
    };
    c1 += add_into(s1, s2, c0);
    c2 += add_into(s2, s3, c1);
    return c3 + add_into(s3, n, c2);
}

// The steps of short division by m from the top, with r < m the remainder
// so far. One limb: u becomes r B + u, its quotient is returned and *r its
// remainder. Two limbs (x86-64): with r < m < 2^32,
// (r B^2 + hi B + lo) / m is one 128-by-64-bit division whose quotient is
// below B^2 < 2^64 and whose high word r B^2 / 2^64 is below m, as the
// instruction needs; its quotient's two limbs go to *q_hi and *q_lo and its
// remainder, that of two one-limb steps, to *r.
inline uint32_t limbs_short_division_step(uint64_t *r, uint32_t u, uint32_t m) {
    uint64_t cur = *r * limb_base + u;
    uint32_t q = (uint32_t)(cur / m);
    *r = cur - (uint64_t)q * m;
    return q;
}
#if NUMBRA_X86_64_DIVIDE
inline void limbs_short_division_two_steps(uint64_t *r, uint32_t hi, uint32_t lo, uint32_t m, uint32_t *q_hi,
                                           uint32_t *q_lo) {
    constexpr uint64_t base_squared = (uint64_t)limb_base * limb_base;
    __extension__ unsigned __int128 cur = (unsigned __int128)*r * base_squared + ((uint64_t)hi * limb_base + lo);
    uint64_t high = (uint64_t)(cur >> 64), low = (uint64_t)cur, quotient, remainder;
    __asm__("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), "r"((uint64_t)m) : "cc");
    *q_hi = (uint32_t)(quotient / limb_base);
    *q_lo = (uint32_t)(quotient - (uint64_t)*q_hi * limb_base);
    *r = remainder;
}
#endif
