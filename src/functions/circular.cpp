#include "functions/circular.h"

#include <cassert>
#include <cstdint>

#include "arith/add_subtract.h"
#include "arith/int_fract_round.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "arith/series_terms.h"
#include "arith/working_length.h"
#include "functions/constants.h"
#include "functions/formula.h"
#include "functions/roots.h"
#include "functions/saved_block.h"
#include "functions/trig_trace.h"
#include "platform/interrupt.h"
#include "platform/messages.h"
#include "platform/test_hooks.h"

// The sine and cosine reduce x = r + q pi/2 with |r| < 0.7854 and sum the
// Taylor series of r.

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
    return leading_integer(r, 4) > 7853;
}

// |x| >= 10: n = x / (pi/2) truncated toward zero, in W0; A receives x. The
// quotient only picks n: one too many or too few leaves r just outside
// (-pi/2, pi/2), which the quarter-turn steps and the count absorb.
[[nodiscard]] int coarse_quotient(SavedNumber &a, int32_t *q) {
    work_save(0, &a);
    if (!quotient(w0(), constant(load_half_pi))) return 0;
    work_copy(2, 0);
    if (!work_integer_part()) return 0;
    assert(W0.exponent <= 9);
    *q = integer_value(W0);
    return 1;
}

// W0 = x - n pi/2 with n in W0 and x in A.
[[nodiscard]] int subtract_quarter_turns(const SavedNumber &a) {
    if (!product(constant(load_half_pi), w0())) return 0;
    if (!difference(a, w2())) return 0;
    work_copy(2, 0);
    return 1;
}

// While |r| >= 0.7854, r = r -+ pi/2 toward zero, counting the quarter turns.
[[nodiscard]] int reduce_fine(int32_t *q) {
    while (above_quarter_turn_bound(W0)) {
        bool positive = W0.sign == sign_plus;
        work_copy(0, 1);
        load_half_pi(0);
        W0.sign = W1.sign;  // pi/2 with r's sign
        if (!work_subtract()) return 0;
        work_copy(2, 0);
        *q += positive ? 1 : -1;
        trig_trace.fine_steps++;
    }
    return 1;
}

// x in W0: W0 = r = x - q pi/2 with |r| < 0.7854, cut to work_digits.
[[nodiscard]] int reduce_quarter_turns(SavedNumber &a, int32_t *q) {
    *q = 0;
    trig_trace.coarse = W0.exponent >= 2;
    trig_trace.fine_steps = 0;
    if (trig_trace.coarse && !coarse_quotient(a, q)) return 0;
    int ok;
    {
        const LongerWorkDigits longer(work_digits + reduction_guard_digits);
        ok = (!trig_trace.coarse || subtract_quarter_turns(a)) && reduce_fine(q);
    }
    work_copy(0, 0);  // r back to work_digits
    trig_trace.quarter_turns = *q;
    return ok;
}

// The sine or cosine series on from the last term in W0 (i and subtract as
// the next term needs them), the sum so far in T and r^2 in A, in fixed
// point: 1 with the sum in W2, 0 after a message, -1 when a sum could not be
// told and -2 when the term does not fit the fixed point yet (W0, A and T as
// they were in both).
int sum_sin_cos_fixed_point(const SavedNumber &a, const SavedNumber &t, int i, bool subtract) {
    SeriesSum s;
    SeriesFactor f;
    SeriesTerm x;
    if (!series_start(&s, &x, &f, series_number(t), series_number(W0), series_number(a))) return -2;
    for (;; subtract = !subtract) {
        i += 2;
        if (interrupted()) return 0;  // where the work registers' multiplication checks
        series_term_multiply(&x, f);
        if (interrupted()) return 0;  // and their division
        series_term_divide(&x, (uint32_t)(i * (i - 1)));
        const SeriesStep step = series_sum_take(&s, x, subtract);
        if (step == SeriesStep::undecided) return -1;
        if (step == SeriesStep::done) break;
    }
    series_sum_to_work(s, 2);
    return 1;
}

// One term of the series in the work registers: the term after the one
// in W0 (i and subtract as it needs them) into W0, the sum with it into W2.
// 1 when the sum is the series' (the term no longer reaches its digits), 2
// with the sum saved in T when it goes on, 0 after a message.
[[nodiscard]] int sin_cos_plain_term(const SavedNumber &a, SavedNumber &t, int *i, bool subtract) {
    *i += 2;
    if (!product(a, w0())) return 0;                        // r^2 times the last term
    if (!quotient(w2(), integer(*i * (*i - 1)))) return 0;  // the term, left in W0 by the sum
    if (!(subtract ? difference(t, w2()) : sum(t, w2()))) return 0;
    if (term_negligible(W2, W0.exponent) || W0.count == 0) return 1;
    work_save(2, &t);
    return 2;
}

// The series on from the term in W0 and the sum so far in T (i and
// subtract as the next term needs them): W2 = the sum. `tried` tells that
// a fixed-point sum has been undecided already, and the series stays here.
[[nodiscard]] int sum_sin_cos_series_from(const SavedNumber &a, SavedNumber &t, int i, bool subtract, bool tried) {
    for (;; subtract = !subtract) {
        if (!tried && series_fixed_point_may_start(series_number(t), series_number(W0))) {
            int done = sum_sin_cos_fixed_point(a, t, i, subtract);
            if (done >= 0) return done;
            tried = done == -1;  // after an undecided sum the series stays here
        }
        const int more = sin_cos_plain_term(a, t, &i, subtract);
        if (more != 2) return more;
    }
}

// W2 = the sine (first term r in W0, i = 1) or cosine (first term 1, i = 0)
// series of r, with r^2 in A and the first term in T. Terms alternate in
// sign and each is r^2 / (i (i - 1)) times the one before, below a tenth of
// it for r^2 < 0.617; the sum stops when the term no longer reaches the
// sum's work_digits digits.
//
// From the first term series_guard_digits or more decades below the sum on,
// the terms go on in fixed point (arith/series_terms.h), each sum proved
// equal to the one the work registers would give; when one cannot be told,
// the series goes on here from that term, as if the fixed-point path had
// not been tried. Only W2 is the result: W0 and W1 then keep what they held
// at that term, which no caller reads.
[[nodiscard]] int sum_sin_cos_series(const SavedNumber &a, SavedNumber &t, int i) {
    work_save(0, &t);
    return sum_sin_cos_series_from(a, t, i, true, false);
}

// One of two series summed side by side: its sum so far, its last term
// (saved while the other one runs), the next term's i and sign, and where
// it stands.
struct PairedSeries {
    SavedNumber *t;
    SavedNumber *term;
    SavedNumber *result;
    int i;
    bool subtract;
    enum class State { plain, ready, fixed, undecided, unstarted, done } state;
};

// The series in the work registers from the first term in W0 until it ends
// (the sum saved in the result) or may go on in fixed point (its term saved).
[[nodiscard]] int pair_plain_until_fixed_point(const SavedNumber &a, PairedSeries &p) {
    for (;; p.subtract = !p.subtract) {
        if (series_fixed_point_may_start(series_number(*p.t), series_number(W0))) {
            work_save(0, p.term);
            p.state = PairedSeries::State::ready;
            return 1;
        }
        const int more = sin_cos_plain_term(a, *p.t, &p.i, p.subtract);
        if (more == 0) return 0;
        if (more == 1) {
            work_save(2, p.result);
            p.state = PairedSeries::State::done;
            return 1;
        }
    }
}

// Both series ready for the fixed point: their terms on side by side, each
// one step for step as sum_sin_cos_fixed_point takes it (the two divisions
// overlapped), the factor r^2 shared. A series whose sum is told is saved
// in its result; one whose sum is undecided, or whose term does not fit the
// fixed point yet, is left as it was at the hand-over for the work
// registers to go on with. 0 after a message.
[[nodiscard]] int sum_pair_fixed_point(const SavedNumber &a, PairedSeries *p[2]) {
    SeriesFactor f;
    SeriesSum s[2];
    SeriesTerm x[2];
    int i[2];
    bool subtract[2];
    for (int k = 0; k < 2; k++) {
        series_sum_start(&s[k], series_number(*p[k]->t));
        const bool starts = a.count != 0 && series_term_start(&x[k], series_number(*p[k]->term), s[k].unit);
        p[k]->state = starts ? PairedSeries::State::fixed : PairedSeries::State::unstarted;
        i[k] = p[k]->i;
        subtract[k] = p[k]->subtract;
    }
    if (a.count != 0) series_factor_start(&f, series_number(a));
    auto running = [&](int k) { return p[k]->state == PairedSeries::State::fixed; };
    while (running(0) || running(1)) {
        for (int k = 0; k < 2; k++) {
            if (!running(k)) continue;
            i[k] += 2;
            // The checks the work registers' multiplication and division make.
            if (interrupted() || interrupted()) return 0;
        }
        if (running(0) && running(1))
            series_term_multiply_pair(&x[0], &x[1], f);
        else
            series_term_multiply(&x[running(0) ? 0 : 1], f);
        const uint32_t m0 = (uint32_t)(i[0] * (i[0] - 1)), m1 = (uint32_t)(i[1] * (i[1] - 1));
        if (running(0) && running(1))
            series_term_divide_pair(&x[0], m0, &x[1], m1);
        else if (running(0))
            series_term_divide(&x[0], m0);
        else
            series_term_divide(&x[1], m1);
        for (int k = 0; k < 2; k++) {
            if (!running(k)) continue;
            const SeriesStep step = series_sum_take(&s[k], x[k], subtract[k]);
            if (step == SeriesStep::undecided) {
                p[k]->state = PairedSeries::State::undecided;
                continue;
            }
            subtract[k] = !subtract[k];
            if (step == SeriesStep::done) {
                series_sum_to_work(s[k], 2);
                work_save(2, p[k]->result);
                p[k]->state = PairedSeries::State::done;
            }
        }
    }
    return 1;
}

// A series the pair left to the work registers, on from its saved term.
[[nodiscard]] int pair_finish(const SavedNumber &a, PairedSeries &p) {
    if (p.state == PairedSeries::State::done) return 1;
    work_restore(p.term, 0);
    if (!sum_sin_cos_series_from(a, *p.t, p.i, p.subtract, p.state == PairedSeries::State::undecided)) return 0;
    work_save(2, p.result);
    return 1;
}

// x in W0 (non-zero, |x| < 10^9): W2 = sin x or cos x.
[[nodiscard]] int sin_cos_reduced(int selector) {
    SavedBlock block;
    if (!block.allocate(2)) return 0;
    SavedNumber &a = block[0], &t = block[1];
    int32_t q = 0;
    if (!reduce_quarter_turns(a, &q)) return 0;
    if (!product(w0(), w0())) return 0;  // r^2
    work_save(2, &a);
    // sin(r + k pi/2) for k = q + selector modulo 4: sin r, cos r, -sin r, -cos r.
    uint32_t k = (uint32_t)q + (uint32_t)selector;
    int first_i = 1;
    if (k & 1u) {
        work_set_integer(0, 1);
        first_i = 0;
    }
    if (!sum_sin_cos_series(a, t, first_i)) return 0;
    if (k & 2u) negated();
    return 1;
}

// Units of the last working digit by which tan x from the sine series
// alone may lie from the quotient of both series (tan_from_sine).
int64_t one_series_margin() { return 1000 * (int64_t)work_digits; }

// Whether every number within one_series_margin units of w's last working
// digit of it (and one more above, for w's own cut) cuts to the precision
// as w does: the digits of w below the precision leave that many units on
// either side before a carry into the kept digits or a borrow from them.
bool cut_settled(const WorkRegister &w) {
    const int g = work_digits - precision;
    if (g < 1 || g > 18 || w.count <= 0) return false;
    int64_t below = 0, room = 1;
    for (int j = precision; j < work_digits; j++) {
        below = below * 10 + (j < w.count ? w.digits[j] : 0);
        room *= 10;
    }
    const int64_t m = one_series_margin();
    return below >= m && below + m + 1 <= room;
}

// r in W0 and r^2 in A: W2 = tan x from the sine series alone, 1 when its
// cut to the precision is certain to be that of the quotient of both
// series, 2 when it is not (W2 and the work registers then hold nothing
// to read), 0 after a message.
//
// tan x is S / C for an even q and -C / S for an odd one, S and C the sums
// of the sine and cosine series of r. Here C' = sqrt(1 - S^2) stands in for
// C. Both quotients are truncated, so a number stored from either keeps
// the leading `precision` digits of the exact quotient, and those agree
// when the exact quotients lie close enough:
//  - Each series adds at most work_digits terms (its n-th term is below
//    0.617^n / (2n)! of its first, work_digits decades below the sum long
//    before that), each addition cut to the working length: an error below
//    a unit of the sum's last working digit, at most 10^(1 - work_digits)
//    for partial sums within |r| < 0.7854 and the cosine's 1. The terms
//    carry the cut of r^2 and of their own products and quotients, three
//    units relative a step, on terms that fall by 0.103 (sine) and 0.31
//    (cosine) a step: together below another 1.1 x 10^(1 - work_digits);
//    the terms left out are smaller than the last one, below a unit. So
//    |S - sin r| and |C - cos r| are each below (work_digits + 3)
//    10^(1 - work_digits).
//  - sqrt(1 - s^2) moves by at most 1.01 times a change of s for
//    |s| < 0.7072, so sqrt(1 - S^2) lies within 1.01 (work_digits + 3)
//    10^(1 - work_digits) of cos r; S^2 and 1 - S^2 are cut at a unit
//    each and the root (above 0.7) lies within ten units of the true one,
//    twelve units of 10^-work_digits in all.
//  - So |C' - C| < (20.2 work_digits + 73) 10^-work_digits, and with C and
//    C' above 0.7 the two exact quotients differ by a fraction below
//    (29 work_digits + 105) 10^-work_digits of the one from C': below that
//    many units of its last working digit.
// one_series_margin is 1000 work_digits units, well over that bound, and
// cut_settled asks for that much room below the precision; elsewhere (a
// chance of about 2 x 10^-6 work_digits) the two series decide.
[[nodiscard]] int tan_from_sine(const SavedNumber &a, SavedNumber &t, SavedNumber &s, uint32_t q) {
    if (!sum_sin_cos_series(a, t, 1)) return 0;  // W2 = S
    if (W2.count == 0) return 2;
    work_save(2, &s);
    if (!product(s, s)) return 0;
    if (!difference(integer(1), w2())) return 0;
    if (!apply(work_sqrt, w2())) return 0;  // C'
    if (!((q & 1u) ? quotient(w2(), s) : quotient(s, w2()))) return 0;
    if (!cut_settled(W2)) return 2;
    if (q & 1u) negated();
    return 1;
}

// x in W0 (non-zero, |x| < 10^9): W2 = tan x = sin x / cos x, each of
// the two as work_sin_cos gives it, cut to the precision (the digits
// below it may differ where the sine series alone decides it). Both reduce
// x alike and sum one sine and one cosine series of the same r: here one
// reduction and one r^2 serve both. The sine series with sqrt(1 - S^2)
// for the cosine gives the result where that is certain (tan_from_sine);
// otherwise the two series are summed side by side, and the result is
// read as sin(r + k pi/2) for k = q (sin x) and k = q + 1 (cos x): sin r,
// cos r, -sin r, -cos r for k modulo 4. The quotient reads only sin x and
// cos x.
[[nodiscard]] int tan_reduced(SavedBlock &block) {
    SavedNumber &a = block[0], &sin_x = block[7], &r = block[8], &sine_sum = block[9];
    int32_t q = 0;
    if (!reduce_quarter_turns(a, &q)) return 0;
    if (!product(w0(), w0())) return 0;  // r^2
    work_save(2, &a);
    trig_trace.tan_one_series = false;
    if (!tan_one_series_off) {
        work_save(0, &r);
        const int one = tan_from_sine(a, block[1], sine_sum, (uint32_t)q);
        if (one != 2) {
            trig_trace.tan_one_series = one == 1;
            return one;
        }
        work_restore(&r, 0);
    }
    PairedSeries sine{&block[1], &block[2], &block[3], 1, true, PairedSeries::State::plain};
    PairedSeries cosine{&block[4], &block[5], &block[6], 0, true, PairedSeries::State::plain};
    work_save(0, sine.t);  // the first term r
    if (!pair_plain_until_fixed_point(a, sine)) return 0;
    work_set_integer(0, 1);
    work_save(0, cosine.t);
    if (!pair_plain_until_fixed_point(a, cosine)) return 0;
    if (sine.state == PairedSeries::State::ready && cosine.state == PairedSeries::State::ready) {
        PairedSeries *both[2] = {&sine, &cosine};
        if (!sum_pair_fixed_point(a, both)) return 0;
    }
    if (!pair_finish(a, sine) || !pair_finish(a, cosine)) return 0;
    const uint32_t k = (uint32_t)q;
    work_restore((k & 1u) ? cosine.result : sine.result, 2);
    if (k & 2u) negated();
    work_save(2, &sin_x);
    work_restore(((k + 1) & 1u) ? cosine.result : sine.result, 2);
    if ((k + 1) & 2u) negated();
    return quotient(sin_x, w2());
}

}  // namespace

int work_sin_cos(int selector) {
    assert(selector == 0 || selector == 1);
    if (W0.count == 0) return selector == 1 ? integer_result(1) : zero_result();
    if (W0.exponent > 9) return fail(msg_overflow);
    return sin_cos_reduced(selector);
}

int work_tan() {
    if (W0.count == 0) return zero_result();
    SavedBlock block;
    if (!block.allocate(10)) return 0;
    if (W0.exponent > 9) return fail(msg_overflow);
    return tan_reduced(block);
}
