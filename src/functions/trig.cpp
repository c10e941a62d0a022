#include "functions/trig.h"

#include <cassert>
#include <cstdint>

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

// The sine and cosine reduce x = r + q pi/2 with |r| < 0.7854 and sum the
// Taylor series of r; the inverse functions rotate (sin, cos) of the wanted
// angle back by 0.1, 0.01 and 0.001 radian and sum Euler's arctangent series
// for the small remainder.

TrigTrace trig_trace;

namespace {

// Digits of pi/2 beyond work_digits carried through the reduction. With pi/2
// cut to work_digits, n pi/2 for n up to 6.4e8 carries n times the cut's
// error, and a remainder that cancels leading digits (x near a multiple of
// pi/2, such as 6.2831853) loses as many of the nine guard digits: about ten
// units of the last stored digit near 10^9, four at 6.2831853. The table's
// 1100 digits give 16 more than the largest work_digits; the multiplication
// by a nine-digit n and the subtractions stay well inside a work register.
constexpr int reduction_guard_digits = 16;

// |r| >= 0.7854 on the first four digits, or |r| >= 1.
bool above_quarter_turn_bound(const WorkRegister &r) {
    if (r.exponent > 0) return true;
    if (r.exponent < 0 || r.count == 0) return false;
    int v = 1000 * r.digits[0] + 100 * r.digits[1] + 10 * r.digits[2] + r.digits[3];
    return v > 7853;
}

// The integer in W0, which has at most nine digits before the point.
int32_t small_integer_of_w0() {
    assert(W0.exponent <= 9);
    int32_t n = 0;
    for (int i = 0; i < W0.exponent; i++) n = n * 10 + (i < W0.count ? W0.digits[i] : 0);
    return W0.sign == sign_minus ? -n : n;
}

// |x| >= 10: n = x / (pi/2) truncated toward zero, in W0; A receives x. The
// quotient only picks n: one too many or too few leaves r just outside
// (-pi/2, pi/2), which the quarter-turn steps and the count absorb.
[[nodiscard]] int coarse_quotient(SavedNumber *a, int32_t *q) {
    work_save(0, a);
    work_copy(0, 1);
    load_half_pi(0);
    if (!work_divide()) return 0;
    work_copy(2, 0);
    if (!work_integer_part()) return 0;
    *q = small_integer_of_w0();
    return 1;
}

// W0 = x - n pi/2 with n in W0 and x in A.
[[nodiscard]] int subtract_quarter_turns(const SavedNumber *a) {
    load_half_pi(1);
    if (!work_multiply()) return 0;
    work_copy(2, 0);
    work_restore(a, 1);
    if (!work_subtract()) return 0;
    work_copy(2, 0);
    return 1;
}

// While |r| >= 0.7854, r = r -+ pi/2 toward zero, counting the quarter turns.
[[nodiscard]] int reduce_fine(int32_t *q) {
    while (above_quarter_turn_bound(W0)) {
        bool positive = W0.sign == sign_plus;
        work_copy(0, 1);
        load_half_pi(0);
        W0.sign = W1.sign;
        if (!work_subtract()) return 0;
        work_copy(2, 0);
        *q += positive ? 1 : -1;
        trig_trace.fine_steps++;
    }
    return 1;
}

// x in W0: W0 = r = x - q pi/2 with |r| < 0.7854, cut to work_digits.
[[nodiscard]] int reduce_quarter_turns(SavedNumber *a, int32_t *q) {
    *q = 0;
    trig_trace.coarse = W0.exponent >= 2;
    trig_trace.fine_steps = 0;
    if (trig_trace.coarse && !coarse_quotient(a, q)) return 0;
    const int16_t digits = work_digits;
    work_digits = (int16_t)(digits + reduction_guard_digits);
    int ok = (!trig_trace.coarse || subtract_quarter_turns(a)) && reduce_fine(q);
    work_digits = digits;
    work_copy(0, 0);  // r back to work_digits
    trig_trace.quarter_turns = *q;
    return ok;
}

// W2 = the sine (first term r in W0, i = 1) or cosine (first term 1, i = 0)
// series of r, with r^2 in A and the first term in T. Terms alternate in
// sign and each is r^2 / (i (i - 1)) times the one before, below a tenth of
// it for r^2 < 0.617; the sum stops when the term no longer reaches the
// sum's work_digits digits.
[[nodiscard]] int sum_sin_cos_series(const SavedNumber *a, SavedNumber *t, int i) {
    work_save(0, t);
    for (bool subtract = true;; subtract = !subtract) {
        i += 2;
        work_restore(a, 1);
        if (!work_multiply()) return 0;
        work_set_integer(0, i * (i - 1));
        work_copy(2, 1);
        if (!work_divide()) return 0;
        work_copy(2, 0);
        work_restore(t, 1);
        if (!(subtract ? work_subtract() : work_add())) return 0;
        int64_t gap = (int64_t)W2.exponent - W0.exponent;
        if (gap < 0) gap = -gap;
        if (gap >= work_digits || W0.count == 0) return 1;
        work_save(2, t);
    }
}

// x in W0 (non-zero, |x| < 10^9): W2 = sin x or cos x, A and T the block.
[[nodiscard]] int sin_cos_reduced(int selector, SavedNumber *a, SavedNumber *t) {
    int32_t q = 0;
    if (!reduce_quarter_turns(a, &q)) return 0;
    work_copy(0, 1);
    if (!work_multiply()) return 0;
    work_save(2, a);
    // sin(r + k pi/2) for k = q + selector modulo 4: sin r, cos r, -sin r, -cos r.
    uint32_t k = (uint32_t)q + (uint32_t)selector;
    int first_i = 1;
    if (k & 1u) {
        work_set_integer(0, 1);
        first_i = 0;
    }
    if (!sum_sin_cos_series(a, t, first_i)) return 0;
    if (k & 2u) W2.sign = flip_sign(W2.sign);
    return 1;
}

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
[[nodiscard]] int rotate(const Rotation &r, SavedNumber *s, SavedNumber *c, SavedNumber *u, SavedNumber *v) {
    work_restore(s, 0);
    r.load_cos(1);
    if (!work_multiply()) return 0;
    work_save(2, u);
    work_restore(c, 0);
    r.load_sin(1);
    if (!work_multiply()) return 0;
    work_copy(2, 0);
    work_restore(u, 1);
    (void)work_subtract();  // both products lie below 1: no overflow
    work_save(2, u);
    work_restore(c, 0);
    r.load_cos(1);
    if (!work_multiply()) return 0;
    work_save(2, v);
    work_restore(s, 0);
    r.load_sin(1);
    if (!work_multiply()) return 0;
    work_copy(2, 0);
    work_restore(v, 1);
    (void)work_add();  // the sum lies below 2
    work_save(2, c);
    saved_copy(u, s);
    return 1;
}

// W2 = atan z for the small z = S / C left by the rotations, by Euler's form
// atan z = z / (1 + z^2) (1 + (2/3) w + (2/3)(4/5) w^2 + ...), w = z^2 / (1 + z^2).
// With z below about 0.001, w < 10^-6 and each term gains six digits; the
// sum stops when the term no longer reaches its work_digits digits.
// S becomes z, C becomes w, U holds the partial sum.
[[nodiscard]] int remainder_arctangent(SavedNumber *s, SavedNumber *c, SavedNumber *u) {
    work_restore(s, 1);
    work_restore(c, 0);
    if (!work_divide()) return 0;
    work_copy(2, 0);
    work_save(0, s);
    work_copy(0, 1);
    if (!work_multiply()) return 0;
    work_copy(2, 1);
    work_set_integer(0, 1);
    (void)work_add();  // 1 + z^2 lies below 2
    work_copy(2, 0);
    if (!work_divide()) return 0;
    work_save(2, c);
    saved_set_integer(u, 1);
    work_set_integer(0, 1);
    for (int32_t i = 2;; i += 2) {
        work_set_integer(1, i);
        if (!work_multiply()) return 0;
        work_restore(c, 0);
        work_copy(2, 1);
        if (!work_multiply()) return 0;
        work_set_integer(0, i + 1);
        work_copy(2, 1);
        if (!work_divide()) return 0;
        work_copy(2, 0);
        work_restore(u, 1);
        (void)work_add();  // the sum lies below 2
        int64_t gap = (int64_t)W2.exponent - W0.exponent;
        if (gap < 0) gap = -gap;
        if (gap >= work_digits || W0.count == 0) break;
        work_save(2, u);
    }
    // z / (1 + z^2) is formed as w / z; when z^2 underflows w is zero and
    // that quotient with it, though the angle is z itself to within a
    // relative z^2 / 3 below 10^-999999998.
    if (c->count == 0) {
        work_restore(s, 2);
        return 1;
    }
    work_copy(2, 0);
    work_restore(c, 1);
    if (!work_multiply()) return 0;
    work_copy(2, 1);
    work_restore(s, 0);
    return work_divide();
}

// The rotations and the series, with the block S, C, U, V held by the caller.
[[nodiscard]] int angle_in_block(SavedNumber *block) {
    SavedNumber *s = &block[0], *c = &block[1], *u = &block[2], *v = &block[3];
    work_save(0, s);
    work_save(1, c);
    int32_t off = 0;
    for (const Rotation &r : rotations) {
        // S stays positive: S >= 10^-k means theta > asin(10^-k) > 10^-k.
        while (s->count != 0 && s->exponent >= r.min_exponent) {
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
[[nodiscard]] int cosine_from_sine(const SavedNumber *x) {
    work_set_integer(1, 1);
    (void)work_subtract();  // 1 - x lies in (0, 1)
    work_copy(2, 1);
    work_restore(x, 0);
    if (!work_multiply()) return 0;
    work_copy(2, 0);
    (void)work_add();  // W1 still holds 1 - x; the sum lies in (0, 1)
    work_copy(2, 0);
    return work_sqrt();
}

// W2 = asin x for 0 < x < 1 in W0, or acos x when small_arccosine is set
// and the arccosine is below about 0.1: *took_arccosine tells which.
// pi/2 - asin x cancels the leading digits of an arccosine near zero, as
// many as there are nines after the point in x (up to half the precision
// for x = 0.99...9), and only nine guard digits pay for them; with
// sqrt(1 - x^2) below 0.1 the core is given sine sqrt(1 - x^2) and cosine
// x, which yields the arccosine itself to the full length.
[[nodiscard]] int arcsine_inside(bool small_arccosine, bool *took_arccosine) {
    SavedNumber *x = nullptr;
    if (!saved_block_allocate(1, &x)) return 0;
    work_save(0, x);
    if (!cosine_from_sine(x)) {
        saved_block_release(x);
        return 0;
    }
    *took_arccosine = small_arccosine && W2.exponent < 0;
    if (*took_arccosine) {
        work_copy(2, 0);
        work_restore(x, 1);
    } else {
        work_restore(x, 0);
        work_copy(2, 1);
    }
    saved_block_release(x);
    return angle_from_sin_cos();
}

// W0 = t with 0 < t <= 1: W0 = s = t c and W1 = c = 1 / sqrt(1 + t^2).
[[nodiscard]] int sin_cos_from_tangent() {
    SavedNumber *x = nullptr;
    if (!saved_block_allocate(1, &x)) return 0;
    work_save(0, x);
    work_copy(0, 1);
    int ok = work_multiply();
    if (ok) {
        work_copy(2, 0);
        work_set_integer(1, 1);
        (void)work_add();  // 1 + t^2 lies in (1, 2]
        work_copy(2, 0);
        ok = work_sqrt();
    }
    if (ok) {
        work_copy(2, 0);
        work_set_integer(1, 1);
        ok = work_divide();
    }
    if (ok) {
        work_copy(2, 1);
        work_restore(x, 0);
    }
    saved_block_release(x);
    if (!ok || !work_multiply()) return 0;
    work_copy(2, 0);
    return 1;
}

}  // namespace

int work_sin_cos(int selector) {
    assert(selector == 0 || selector == 1);
    if (W0.count == 0) {
        if (selector == 1)
            work_set_integer(2, 1);
        else
            work_clear(2);
        return 1;
    }
    if (W0.exponent > 9) return fail(msg_overflow);
    SavedNumber *block = nullptr;
    if (!saved_block_allocate(2, &block)) return 0;
    int ok = sin_cos_reduced(selector, &block[0], &block[1]);
    saved_block_release(block);
    return ok;
}

int work_tan() {
    if (W0.count == 0) {
        work_clear(2);
        return 1;
    }
    SavedNumber *x = nullptr;
    if (!saved_block_allocate(1, &x)) return 0;
    work_save(0, x);
    int ok = work_sin_cos(0);
    if (ok) {
        work_restore(x, 0);
        work_save(2, x);
        ok = work_sin_cos(1);
    }
    if (ok) {
        work_copy(2, 0);
        work_restore(x, 1);
    }
    saved_block_release(x);
    return ok && work_divide();
}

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
    if (selector == 1) {
        work_copy(2, 0);
        load_half_pi(1);
        (void)work_subtract();  // both lie within [-pi/2, pi/2]
    }
    return 1;
}

int work_atan() {
    bool negative = W0.sign == sign_minus;
    if (negative) W0.sign = sign_plus;
    if (W0.count == 0) {
        work_clear(2);
        return 1;
    }
    bool complement = magnitude_above_one(W0);
    if (complement) {
        if (!work_reciprocal()) return 0;
        work_copy(2, 0);
    }
    if (!sin_cos_from_tangent() || !angle_from_sin_cos()) return 0;
    if (complement) {
        work_copy(2, 0);
        load_half_pi(1);
        (void)work_subtract();  // pi/2 less an angle in (0, pi/4]
    }
    if (negative) W2.sign = sign_minus;
    return 1;
}

int angle_from_sin_cos() {
    SavedNumber *block = nullptr;
    if (!saved_block_allocate(4, &block)) return 0;
    int ok = angle_in_block(block);
    saved_block_release(block);
    return ok && work_add();
}
