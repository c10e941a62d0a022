#include "functions/logarithm.h"

#include "arith/nines_factor.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "arith/series_terms.h"
#include "functions/constants.h"
#include "functions/formula.h"
#include "functions/saved_block.h"
#include "platform/interrupt.h"
#include "platform/messages.h"

int16_t ln_reduction_counts[5];

namespace {

// ln(1 - 10^-k) for k = 1 ... 5.
int (*const ln_one_minus[6])(int) = {nullptr,       load_ln_0_9,    load_ln_0_99,
                                     load_ln_0_999, load_ln_0_9999, load_ln_0_99999};

// Whether the mantissa m = d0.d1d2... with digit words d is at least
// 1 + 2 x 10^-k (for k = 1: at least 1.2), given that it is below
// 1 + 2 x 10^-(k-1).
bool ln_reduce_more(const int16_t *d, int k) {
    if (k == 1) return d[0] > 1 || d[1] > 1;
    return d[k - 1] > 0 || d[k] > 1;
}

// The series on from the power z^c in R, the sum so far in S and z^2 in Q,
// in fixed point: 1 with the sum in W2, 0 after a message, -1 when a sum
// could not be told and -2 when the power does not fit the fixed point yet
// (S, Q and R as they were in both). The power goes on in fixed
// point too, each term being a copy of it divided by its exponent.
[[nodiscard]] int ln_series_fixed_point(const SavedNumber &S, const SavedNumber &Q, const SavedNumber &R, int32_t c) {
    SeriesSum s;
    SeriesFactor f;
    SeriesTerm power, term;
    if (!series_start(&s, &power, &f, series_number(S), series_number(R), series_number(Q))) return -2;
    for (;;) {
        if (interrupted()) return 0;  // where the work registers' multiplication checks
        series_term_multiply(&power, f);
        c += 2;
        if (interrupted()) return 0;  // and their division
        series_term_copy(power, &term);
        series_term_divide(&term, (uint32_t)c);
        const SeriesStep step = series_sum_take(&s, term, false);
        if (step == SeriesStep::undecided) return -1;
        if (step == SeriesStep::done) break;
    }
    series_sum_to_work(s, 2);
    return 1;
}

// ln m for 0.99998 <= m < 1.00002 in W0: 2 (z + z^3/3 + z^5/5 + ...) with
// z = (m - 1)/(m + 1), |z| <= 10^-5, so each term gains ten digits; the sum
// stops when a term no longer reaches its last digit. S is the partial sum,
// Q holds z^2, R the power z^c. Result in W2.
//
// From the first power series_guard_digits or more decades below the sum
// on, the series goes on in fixed point (arith/series_terms.h), each sum
// proved equal to the one the work registers would give; when one cannot
// be told, the series goes on here from that power. After the series only
// W2 is read.
int ln_series(SavedNumber &S, SavedNumber &Q, SavedNumber &R) {
    if (!difference(w0(), integer(1))) return 0;  // m - 1, m left in W1
    work_save(2, &Q);
    // For m < 1 the subtraction turned W0's sign; m + 1 needs it positive.
    W0.sign = sign_plus;
    if (!sum(w1(), w0())) return 0;    // m + 1
    if (!quotient(Q, w2())) return 0;  // z
    work_save(2, &R);
    work_save(2, &S);
    if (!product(w2(), w2())) return 0;  // z^2
    work_save(2, &Q);
    bool tried = false;
    for (int32_t c = 1;;) {
        if (!tried && series_fixed_point_may_start(series_number(S), series_number(R))) {
            int done = ln_series_fixed_point(S, Q, R, c);
            if (done == 0) return 0;
            if (done > 0) break;
            tried = done == -1;  // after an undecided sum the series stays here
        }
        if (!product(Q, R)) return 0;  // z^(c + 2)
        work_save(2, &R);
        c += 2;
        if (!quotient(w2(), integer(c))) return 0;  // the term, left in W0 by the sum
        if (!sum(S, w2())) return 0;
        if (term_negligible(W2, W0.exponent) || W2.count == 0) break;
        work_save(2, &S);
    }
    return sum(w2(), w2());
}

// W2 = W2 - n ln(1 - 10^-k), S as scratch.
int ln_correct(int k, int n, SavedNumber &S) {
    if (n == 1) return difference(w2(), constant(ln_one_minus[k]));
    work_save(2, &S);
    if (!product(constant(ln_one_minus[k]), integer(n))) return 0;
    return difference(S, w2());
}

// W2 = W2 + a ln 10, S as scratch.
int ln_add_decades(int32_t a, SavedNumber &S) {
    work_save(2, &S);
    if (!product(integer(a), constant(load_ln_10))) return 0;
    return sum(w2(), S);
}

// Whether 0.99998 <= x < 1. There ln x is -2 x 10^-5 or smaller in
// magnitude, and taking it as ln(10 x) - ln 10 would cancel five or more
// leading digits against the error of the reduction of 10 x (close to 10,
// it takes some sixty steps): the last digits shown would be wrong. The
// series converges for x itself as fast as for a reduced mantissa, so x is
// used as m unchanged, with a = 0 and no corrections.
bool ln_just_below_one() { return W0.exponent == 0 && leading_integer(W0, 5) >= 99998; }

// Whether x is an exact power of ten (a single digit 1).
bool w0_is_power_of_ten() { return W0.count == 1 && W0.digits[0] == 1 && W0.sign == sign_plus; }

}  // namespace

int work_ln() {
    if (W0.count == 0) return fail(msg_zero_argument);
    if (W0.sign == sign_minus) return fail(msg_negative_argument);
    if (W0.count == 1 && W0.exponent == 1 && W0.digits[0] == 1) return zero_result();
    int32_t a = 0;
    for (int16_t &n : ln_reduction_counts) n = 0;
    if (!ln_just_below_one()) {
        // x = m x 10^a with 1 <= m < 10.
        a = wrap_sub(W0.exponent, 1);
        W0.exponent = 1;
        // Multiply m by 0.9, 0.99, ... 0.99999 until 1 <= m < 1.00002; each
        // factor's logarithm is added back at the end. While the count is
        // below work_digits each product is exact; after that it is cut.
        for (int k = 1; k <= 5; k++) {
            ln_reduction_counts[k - 1] = (int16_t)work_times_nines_while(k, ln_reduce_more);
        }
    }
    SavedBlock block;
    if (!block.allocate(3)) return 0;
    SavedNumber &S = block[0], &Q = block[1], &R = block[2];
    if (!ln_series(S, Q, R)) return 0;
    for (int k = 5; k >= 1; k--)
        if (ln_reduction_counts[k - 1] != 0 && !ln_correct(k, ln_reduction_counts[k - 1], S)) return 0;
    if (a != 0 && !ln_add_decades(a, S)) return 0;
    return 1;
}

int work_log10() {
    // ln x / ln 10 for x = 10^a is a ln 10 / ln 10 with a ln 10 cut to
    // work_digits (one digit short of exact once a >= 5), which stores as
    // a - 10^-precision (4.99999... for 1E5). The true logarithm is the
    // integer a: give it exactly.
    if (w0_is_power_of_ten()) return integer_result(wrap_sub(W0.exponent, 1));
    if (!work_ln()) return 0;
    return quotient(w2(), constant(load_ln_10));
}
