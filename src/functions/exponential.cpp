#include "functions/exponential.h"

#include "arith/halvings.h"
#include "arith/int_fract_round.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "arith/series_terms.h"
#include "functions/constants.h"
#include "functions/formula.h"
#include "functions/integer_power.h"
#include "functions/saved_block.h"
#include "platform/interrupt.h"
#include "platform/messages.h"

int16_t exp_halvings;

namespace {

// The integer part of |x| in W0 (|x| < 10^9), which is then left holding
// only the fraction.
int32_t split_off_integer_part() {
    if (W0.exponent <= 0) return 0;
    int32_t n = leading_integer(W0, W0.exponent);
    for (int i = 0; i < W0.exponent; i++) W0.digits[i] = 0;
    (void)work_normalize(0);
    return n;
}

// The series of e^y - 1 on from the last term in W0 (n the last term's
// index), the sum so far in T and y in Y, in fixed point: 1 with the sum in
// W2, 0 after a message, -1 when a sum could not be told and -2 when the
// term does not fit the fixed point yet (W0, Y and T as they were in both).
int exp_series_fixed_point(const SavedNumber &Y, const SavedNumber &T, int32_t n) {
    SeriesSum s;
    SeriesFactor f;
    SeriesTerm x;
    if (!series_start(&s, &x, &f, series_number(T), series_number(W0), series_number(Y))) return -2;
    for (;;) {
        n++;
        if (interrupted()) return 0;  // where the work registers' multiplication checks
        series_term_multiply(&x, f);
        if (interrupted()) return 0;  // and their division
        series_term_divide(&x, (uint32_t)n);
        const SeriesStep step = series_sum_take(&s, x, false);
        if (step == SeriesStep::undecided) return -1;
        if (step == SeriesStep::done) break;
    }
    series_sum_to_work(s, 2);
    return 1;
}

// t = e^y - 1 for 0 < y < 10^-7 in W0 by its Taylor series without the
// leading 1, each term gaining at least seven digits; the sum stops when a
// term no longer reaches t's last digit. Y holds y, T the partial sum.
// Result in W2.
//
// From the first term series_guard_digits or more decades below the sum on,
// the terms go on in fixed point (arith/series_terms.h), each sum proved
// equal to the one the work registers would give; when one cannot be told,
// the series goes on here from that term. Only W2 is read after the series.
int exp_series_minus_one(SavedNumber &Y, SavedNumber &T) {
    work_save(0, &Y);
    work_save(0, &T);
    work_copy(0, 2);
    bool tried = false;
    for (int32_t n = 1;;) {
        if (!tried && series_fixed_point_may_start(series_number(T), series_number(W0))) {
            int done = exp_series_fixed_point(Y, T, n);
            if (done >= 0) return done;
            tried = done == -1;  // after an undecided sum the series stays here
        }
        n++;
        if (!product(Y, w0())) return 0;            // y times the last term
        if (!quotient(w2(), integer(n))) return 0;  // the term, left in W0 by the sum
        if (!sum(T, w2())) return 0;
        if (term_negligible(W2, W0.exponent) || W0.count == 0) break;
        work_save(2, &T);
    }
    return 1;
}

// Undoes the halvings on t = e^y - 1 in W2: D = 2^k doublings of the
// exponent, each (1 + t)^2 - 1 = t (t + 2). Kept in this form, t carries
// the same relative error through every doubling; squaring 1 + t itself
// would multiply the last-digit error of the series sum by D (up to 2^24,
// more than the nine guard digits hold at high precision). Ends with 1 + t.
int exp_undo_halvings(int32_t D, SavedNumber &T) {
    for (; D > 1; D /= 2) {
        work_save(2, &T);
        if (!sum(w2(), integer(2))) return 0;  // t + 2
        if (!product(T, w2())) return 0;       // t (t + 2)
    }
    return sum(w2(), integer(1));
}

// e^f x e^N for the fraction f = D y (y in W0 after the halvings) and the
// integer part N.
int exp_of_halved_fraction(int32_t D, int32_t N) {
    SavedBlock block;
    if (!block.allocate(2)) return 0;
    SavedNumber &Y = block[0], &T = block[1];
    if (!exp_series_minus_one(Y, T)) return 0;
    if (!exp_undo_halvings(D, T)) return 0;
    if (N == 0) return 1;
    work_save(2, &Y);                                                       // e^f
    if (!step(work_integer_power, constant(load_e), integer(N))) return 0;  // e^N
    return product(Y, w2());
}

// Digits from .. from + n - 1 of ln 10 (counted from 0) into register k, as
// the value they carry in ln 10; cut to work_digits.
void load_ln_10_digits(int k, int from, int n) {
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
int exp_by_decades() {
    SavedBlock block;
    if (!block.allocate(1)) return 0;
    SavedNumber &X = block[0];
    work_save(0, &X);
    const int hi_digits = work_digits - 9;
    if (!quotient(w0(), constant(load_ln_10))) return 0;
    work_copy(2, 0);
    if (!work_integer_part()) return 0;
    int32_t q = integer_value(W0);
    load_ln_10_digits(1, 0, hi_digits);
    if (!product(w1(), w0())) return 0;  // q L1, exact
    if (!difference(X, w2())) return 0;  // x - q L1, exact
    work_save(2, &X);
    load_ln_10_digits(1, hi_digits, work_digits);
    if (!product(w1(), integer(q))) return 0;  // q L2
    if (!difference(X, w2())) return 0;        // r
    block.release();                           // before e^r takes its own
    if (!apply(work_exp, w2())) return 0;
    W2.exponent = wrap_add(W2.exponent, q);
    return work_normalize(2);
}

// 10^x for a non-integer x = v + f (v its integer part toward zero, f the
// fraction with x's sign): e^(f ln 10) shifted by v decades. The integer
// part is split off exactly because x ln 10 carries an error of a unit in
// its last digit, which e^(x ln 10) turns into a relative error as large as
// x ln 10 itself: for |x| near 10^8 that is more than the guard digits hold.
int exp10_fraction() {
    int32_t v = split_off_integer_part();
    if (W0.sign == sign_minus) v = -v;
    if (!product(constant(load_ln_10), w0())) return 0;
    if (!apply(work_exp, w2())) return 0;
    W2.exponent = wrap_add(W2.exponent, v);
    return work_normalize(2);
}

}  // namespace

int work_exp() {
    if (W0.count == 0) return integer_result(1);
    if (W0.exponent > 9) return fail(msg_overflow);
    if (W0.exponent >= 8) return exp_by_decades();
    if (is_integer(W0)) return step(work_integer_power, constant(load_e), w0());
    bool negative = W0.sign == sign_minus;
    W0.sign = sign_plus;
    int32_t N = split_off_integer_part();
    // Halve f until it is below 10^-7: D = 2^k <= 2^24.
    exp_halvings = (int16_t)work_halve_while_at_least(-6);
    const int32_t D = (int32_t)1 << exp_halvings;
    if (!exp_of_halved_fraction(D, N)) return 0;
    if (negative) return quotient(integer(1), w2());
    return 1;
}

int work_exp10() {
    if (W0.count == 0) return integer_result(1);
    if (W0.exponent > 9) {
        if (W0.sign == sign_minus) return zero_result();
        return fail(msg_overflow);
    }
    if (!is_integer(W0)) return exp10_fraction();
    int32_t v = integer_value(W0);
    work_clear(2);
    W2.exponent = wrap_add(v, 1);
    W2.sign = sign_plus;
    W2.count = 1;
    W2.digits[0] = 1;
    return 1;
}
