#include "functions/inverse_circular.h"

#include <cassert>
#include <cstdint>

#include "arith/number.h"
#include "arith/precision.h"
#include "arith/series_terms.h"
#include "functions/constants.h"
#include "functions/formula.h"
#include "functions/roots.h"
#include "functions/saved_block.h"
#include "functions/trig_trace.h"
#include "platform/interrupt.h"
#include "platform/messages.h"

// The inverse functions rotate (sin, cos) of the wanted angle back by 0.1,
// 0.01 and 0.001 radian and sum Euler's arctangent series for the small
// remainder.

namespace {

// |x| > 1 for x >= 0 in W0: above exponent 1, or exponent 1 with more than the single digit 1.
bool magnitude_above_one(const WorkRegister &x) {
    if (x.exponent > 1) return true;
    return x.exponent == 1 && (x.digits[0] > 1 || x.count > 1);
}

bool magnitude_is_one(const WorkRegister &x) { return x.exponent == 1 && x.count == 1 && x.digits[0] == 1; }

// W1 = off / 1000 written digit by digit (1570 gives the digits 1 5 7 0 and
// exponent 1), not normalised.
void set_thousandths(int32_t off) {
    work_clear(1);
    if (off == 0) return;
    int32_t exponent = 1;
    int32_t divisor = 1000;
    while (divisor > off) {
        divisor /= 10;
        exponent--;
    }
    int count = 0;
    for (; divisor != 0; divisor /= 10) {
        W1.digits[count++] = (int16_t)(off / divisor);
        off %= divisor;
    }
    W1.exponent = exponent;
    W1.sign = sign_plus;
    W1.count = (int16_t)count;
}

struct Rotation {
    int (*load_cos)(int k);
    int (*load_sin)(int k);
    int32_t min_exponent;  // rotate while S's exponent is at least this (S >= 10^min_exponent / 10)
    int32_t thousandths;   // the rotation angle in thousandths of a radian
};

// By 0.1, 0.01 and 0.001 radian, in that order.
constexpr Rotation rotations[3] = {
    {load_cos_0_1, load_sin_0_1, 0, 100},
    {load_cos_0_01, load_sin_0_01, -1, 10},
    {load_cos_0_001, load_sin_0_001, -2, 1},
};

// (S, C) = (S cos a - C sin a, C cos a + S sin a): sine and cosine of theta - a.
[[nodiscard]] int rotate(const Rotation &r, SavedNumber &s, SavedNumber &c, SavedNumber &u, SavedNumber &v) {
    if (!product(constant(r.load_cos), s)) return 0;
    work_save(2, &u);
    if (!product(constant(r.load_sin), c)) return 0;
    (void)difference(u, w2());  // both products lie below 1: no overflow
    work_save(2, &u);
    if (!product(constant(r.load_cos), c)) return 0;
    work_save(2, &v);
    if (!product(constant(r.load_sin), s)) return 0;
    (void)sum(v, w2());  // the sum lies below 2
    work_save(2, &c);
    saved_copy(&u, &s);
    return 1;
}

// Decades of i beyond the guard digits before Euler's series may go on in
// fixed point: i (at most a few thousand) times a term must stay below the
// fixed-point terms' bound.
constexpr int euler_factor_decades = 6;

// Euler's series on from the last term in W0 (i the next term's factor),
// the sum so far in U and w in C, in fixed point: 1 with the sum in W2, 0
// after a message, -1 when a sum could not be told and -2 when the term
// does not fit the fixed point yet (W0, C and U as they were in both).
[[nodiscard]] int euler_series_fixed_point(const SavedNumber &c, const SavedNumber &u, int32_t i) {
    SeriesSum s;
    SeriesFactor f;
    SeriesTerm x;
    if (!series_start(&s, &x, &f, series_number(u), series_number(W0), series_number(c))) return -2;
    for (;; i += 2) {
        if (interrupted()) return 0;  // where the work registers' two multiplications check
        series_term_multiply_small(&x, (uint32_t)i);
        if (interrupted()) return 0;
        series_term_multiply(&x, f);
        if (interrupted()) return 0;  // and their division
        series_term_divide(&x, (uint32_t)(i + 1));
        const SeriesStep step = series_sum_take(&s, x, false);
        if (step == SeriesStep::undecided) return -1;
        if (step == SeriesStep::done) break;
    }
    series_sum_to_work(s, 2);
    return 1;
}

// W2 = atan z for the small z = S / C left by the rotations, by Euler's form
// atan z = z / (1 + z^2) (1 + (2/3) w + (2/3)(4/5) w^2 + ...), w = z^2 / (1 + z^2).
// With z below about 0.001, w < 10^-6 and each term gains six digits; the
// sum stops when the term no longer reaches its work_digits digits.
// S becomes z, C becomes w, U holds the partial sum.
//
// From the first term series_guard_digits + euler_factor_decades or more
// decades below the sum on, the terms go on in fixed point
// (arith/series_terms.h), each sum proved equal to the one the work
// registers would give; when one cannot be told, the series goes on here
// from that term. After the series only W2, S and C are read.
[[nodiscard]] int remainder_arctangent(SavedNumber &s, SavedNumber &c, SavedNumber &u) {
    if (!quotient(s, c)) return 0;  // z
    work_copy(2, 0);
    work_save(0, &s);
    if (!product(w0(), w0())) return 0;   // z^2
    (void)sum(w2(), integer(1));          // 1 + z^2 lies below 2
    if (!quotient(w1(), w2())) return 0;  // w = z^2 / (1 + z^2), z^2 still in W1
    work_save(2, &c);
    saved_set_integer(&u, 1);
    work_set_integer(0, 1);
    bool tried = false;
    for (int32_t i = 2;; i += 2) {
        if (!tried && series_fixed_point_may_start(series_number(u), series_number(W0), euler_factor_decades)) {
            int done = euler_series_fixed_point(c, u, i);
            if (done == 0) return 0;
            if (done > 0) break;
            tried = done == -1;  // after an undecided sum the series stays here
        }
        if (!product(integer(i), w0())) return 0;  // i times the last term
        if (!product(w2(), c)) return 0;
        if (!quotient(w2(), integer(i + 1))) return 0;  // the term, left in W0 by the sum
        (void)sum(u, w2());                             // the sum lies below 2
        if (term_negligible(W2, W0.exponent) || W0.count == 0) break;
        work_save(2, &u);
    }
    // z / (1 + z^2) is formed as w / z; when z^2 underflows w is zero and
    // that quotient with it, though the angle is z itself to within a
    // relative z^2 / 3 below 10^-999999998.
    if (c.count == 0) {
        work_restore(&s, 2);
        return 1;
    }
    if (!product(c, w2())) return 0;
    return quotient(w2(), s);
}

// The rotations and the series, with the block S, C, U, V of the caller.
[[nodiscard]] int angle_in_block(SavedBlock &block) {
    SavedNumber &s = block[0], &c = block[1], &u = block[2], &v = block[3];
    work_save(0, &s);
    work_save(1, &c);
    int32_t off = 0;
    for (const Rotation &r : rotations) {
        // S stays positive: S >= 10^-k means theta > asin(10^-k) > 10^-k.
        while (s.count != 0 && s.exponent >= r.min_exponent) {
            if (!rotate(r, s, c, u, v)) return 0;
            off += r.thousandths;
        }
    }
    trig_trace.thousandths = off;
    if (!remainder_arctangent(s, c, u)) return 0;
    work_copy(2, 0);
    set_thousandths(off);
    return 1;
}

// W2 = sqrt(1 - x^2) for 0 < x < 1 in W0 and in X. 1 - x^2 is formed as
// (1 - x) + x (1 - x), that is (1 - x)(1 + x): 1 - x is exact, and the
// sum is good to a relative 10^-work_digits. The square x^2 cut to
// work_digits digits would carry an error of up to 10^-work_digits into a
// difference that is only about 2 (1 - x) when x is near 1, and lose as
// many digits as x has nines after the point (87 units of the last digit
// in the arcsine of 0.99...91234... with 25 nines at precision 50).
[[nodiscard]] int cosine_from_sine(const SavedNumber &x) {
    (void)difference(integer(1), w0());  // 1 - x lies in (0, 1)
    if (!product(w2(), x)) return 0;     // x (1 - x), 1 - x left in W1
    (void)sum(w1(), w2());               // the sum lies in (0, 1)
    return apply(work_sqrt, w2());
}

// W2 = asin x for 0 < x < 1 in W0, or acos x when small_arccosine is set
// and the arccosine is below about 0.1: *took_arccosine tells which.
// pi/2 - asin x cancels the leading digits of an arccosine near zero, as
// many as there are nines after the point in x (up to half the precision
// for x = 0.99...9), and only nine guard digits pay for them; with
// sqrt(1 - x^2) below 0.1 the core is given sine sqrt(1 - x^2) and cosine
// x, which yields the arccosine itself to the full length.
[[nodiscard]] int arcsine_inside(bool small_arccosine, bool *took_arccosine) {
    SavedBlock block;
    if (!block.allocate(1)) return 0;
    SavedNumber &x = block[0];
    work_save(0, &x);
    if (!cosine_from_sine(x)) return 0;
    *took_arccosine = small_arccosine && W2.exponent < 0;
    if (*took_arccosine) {
        work_copy(2, 0);
        work_restore(&x, 1);
    } else {
        work_restore(&x, 0);
        work_copy(2, 1);
    }
    block.release();  // before the core takes its own
    return angle_from_sin_cos();
}

// W0 = t with 0 < t <= 1: W0 = s = t c and W1 = c = 1 / sqrt(1 + t^2).
[[nodiscard]] int sin_cos_from_tangent() {
    SavedBlock block;
    if (!block.allocate(1)) return 0;
    SavedNumber &x = block[0];
    work_save(0, &x);
    if (!product(w0(), w0())) return 0;  // t^2
    (void)sum(integer(1), w2());         // 1 + t^2 lies in (1, 2]
    if (!apply(work_sqrt, w2())) return 0;
    if (!quotient(integer(1), w2())) return 0;  // c
    if (!product(w2(), x)) return 0;            // s, c left in W1
    work_copy(2, 0);
    return 1;
}

// W2 = pi/2 - W2.
void complement_of_angle() { (void)difference(constant(load_half_pi), w2()); }

}  // namespace

int work_asin_acos(int selector) {
    assert(selector == 0 || selector == 1);
    bool negative = W0.sign == sign_minus;
    if (negative) W0.sign = sign_plus;
    if (magnitude_above_one(W0)) return fail(msg_argument_invalid);
    bool took_arccosine = false;
    if (W0.count == 0) {
        work_clear(2);
    } else if (magnitude_is_one(W0)) {
        load_half_pi(2);
    } else if (!arcsine_inside(selector == 1 && !negative, &took_arccosine)) {
        return 0;
    }
    if (took_arccosine) return 1;
    if (negative) W2.sign = sign_minus;
    if (selector == 1) complement_of_angle();  // both lie within [-pi/2, pi/2]
    return 1;
}

int work_atan() {
    bool negative = W0.sign == sign_minus;
    if (negative) W0.sign = sign_plus;
    if (W0.count == 0) return zero_result();
    bool complement = magnitude_above_one(W0);
    if (complement) {
        if (!work_reciprocal()) return 0;
        work_copy(2, 0);
    }
    if (!sin_cos_from_tangent() || !angle_from_sin_cos()) return 0;
    if (complement) complement_of_angle();  // pi/2 less an angle in (0, pi/4]
    if (negative) W2.sign = sign_minus;
    return 1;
}

int angle_from_sin_cos() {
    SavedBlock block;
    if (!block.allocate(4)) return 0;
    if (!angle_in_block(block)) return 0;
    block.release();
    return sum(w1(), w0());  // the remainder's angle plus the rotations'
}
