// Fixed-point terms of the elementary functions' series. A series sums
// terms that each come from the last one by truncated work-register
// operations (a multiplication by a fixed factor, a division by a small
// integer), into a sum cut to work_digits after every term. Once the terms
// lie series_guard_digits or more decades below the sum, a term matters
// only to the sum's last digits: from there on it is carried as an integer
// of base 10^8 limbs in a unit 10^unit that lies series_guard_digits
// decades below the sum's last digit, together with a bound on its distance
// from the value the work registers would give, and the sum is kept exactly
// at that unit. Every addition of a term either is proved to leave the sum
// the work registers would leave, or reports that it cannot tell, and the
// series then goes on in the work registers from where it came here.
//
// Why the bound holds. The work registers' chain R (the term as those
// operations give it) and the fixed-point value X (in units u = 10^unit)
// satisfy |R - X u| <= error u. Every true value stays below 10^(unit +
// work_digits): the first one is (series_term_start checks it), factors
// below 1 and divisors of at least 1 never raise it, and a multiplication by
// a small integer checks it. So every truncated result R' has an exponent at
// most unit + work_digits: its own truncation to work_digits digits moves it
// by less than one unit u.
//  - Multiplication by F (0 < F < 1 exactly known): R' = trunc(F R) lies
//    within 1 of F R, F R within F error of F X, and the computed Y within
//    3 of F X (below it: see series_term_multiply). So error' = F error + 4.
//  - Division by m: R' = trunc(R / m) lies within 1 of R / m, R / m within
//    error / m of Y / m, and floor(Y / m) within 1 of Y / m: error' = error
//    / m + 2.
// Each bound is rounded up to an integer.
#pragma once
#include <cstdint>

#include "arith/limbs.h"
#include "arith/number.h"

// Decades between the sum's last digit and the unit of the fixed-point terms.
constexpr int series_guard_digits = 12;

// A term in fixed point: the integer of limbs[0 .. n) (least significant
// first, limbs[n - 1] non-zero unless n is 0) in units 10^unit, within
// `error` units of the term the work registers would give.
struct SeriesTerm {
    uint32_t limbs[max_limbs + 4];
    int n;
    uint64_t error;
};

// A fixed factor 0 < F < 1 of a series: F = integer of limbs[0 .. n) / 10^(8 shift), exactly.
struct SeriesFactor {
    uint32_t limbs[max_limbs + 4];
    int n;
    int shift;
    int32_t exponent;  // F's decimal exponent, at most 0
};

// The sum in fixed point: sign x (integer of limbs[0 .. n)) x 10^unit,
// exactly the sum the work registers would hold; `digits` is the
// integer's number of decimal digits.
struct SeriesSum {
    uint32_t limbs[max_limbs + 4];
    int n;
    int digits;
    int32_t unit;
    int16_t sign;
};

// How often the fixed-point path added a term, and how often it could not
// tell a sum and handed the series back to the work registers.
struct SeriesTrace {
    int64_t fast_terms;
    int64_t fallbacks;
};
extern SeriesTrace series_trace;

// A number of a work register or a saved one, as the functions below read it.
struct SeriesNumber {
    int32_t exponent;
    int16_t sign;
    int count;
    const int16_t *digits;
};
template <class Number>
SeriesNumber series_number(const Number &n) {
    return {n.exponent, n.sign, n.count, n.digits};
}

// Whether a series with the sum `sum` and the last term (or chain value)
// `term` may go on in fixed point: both non-zero with the same sign, the
// term series_guard_digits + more_decades or more decades below the sum, and
// every exponent the fixed-point terms can reach far inside the number range.
bool series_fixed_point_may_start(SeriesNumber sum, SeriesNumber term, int more_decades = 0);

// s = sum exactly, at the unit series_guard_digits decades below its last
// working digit.
void series_sum_start(SeriesSum *s, SeriesNumber sum);
// The decimal exponent of the sum.
inline int32_t series_sum_exponent(const SeriesSum &s) { return s.unit + s.digits; }
// Work register k = the sum, as the work registers would hold it.
void series_sum_to_work(const SeriesSum &s, int k);

// t = |w| in units 10^unit, within one unit; 0 when |w| is too large for
// the bound above (10^(unit + work_digits) or more) or below one unit.
[[nodiscard]] int series_term_start(SeriesTerm *t, SeriesNumber w, int32_t unit);
// f = |x| for 0 < |x| < 1.
void series_factor_start(SeriesFactor *f, SeriesNumber x);
// The three of a series loop at once: s from sum, t from term (in s's
// units) and f from factor; 0 when the factor is zero or the term does not
// fit the fixed point yet (series_term_start), and then the series stays
// in the work registers.
[[nodiscard]] int series_start(SeriesSum *s, SeriesTerm *t, SeriesFactor *f, SeriesNumber sum, SeriesNumber term,
                               SeriesNumber factor);

// t = t x f, with the bound carried on.
void series_term_multiply(SeriesTerm *t, const SeriesFactor &f);
// series_term_multiply(t, f) and series_term_multiply(u, f), the two
// products' carries overlapped.
void series_term_multiply_pair(SeriesTerm *t, SeriesTerm *u, const SeriesFactor &f);
// t = t / m for m >= 1, with the bound carried on.
void series_term_divide(SeriesTerm *t, uint32_t m);
// series_term_divide(t, m) and series_term_divide(u, mu), the two
// divisions overlapped (for two series run side by side).
void series_term_divide_pair(SeriesTerm *t, uint32_t m, SeriesTerm *u, uint32_t mu);
// t = t x m for a small integer m >= 1: exact here, the work registers'
// product trunc(m R) within 1 of m R, so error' = m error + 1. The bound
// above needs m R below 10^(unit + work_digits); when that is not certain
// the error becomes too large for any sum to be told.
void series_term_multiply_small(SeriesTerm *t, uint32_t m);
// to = from.
void series_term_copy(const SeriesTerm &from, SeriesTerm *to);

// s = s + t or s - t (in magnitude; the term has the sum's sign and lies
// series_guard_digits or more decades below it) as the work registers'
// addition would leave it, with *term_exponent the decimal exponent of the
// term they would hold. 0, with s no longer usable, when the bound leaves
// either undecided.
[[nodiscard]] int series_sum_add(SeriesSum *s, const SeriesTerm &t, bool subtract, int32_t *term_exponent);

// What one term did to a series in fixed point.
enum class SeriesStep {
    undecided,  // the bound left the sum undecided: the series goes back to the work registers
    done,       // the term no longer reaches the sum's work_digits digits: the sum is the series'
    more,       // the series goes on
};
// series_sum_add, counted in series_trace, with the series' stopping test.
[[nodiscard]] SeriesStep series_sum_take(SeriesSum *s, const SeriesTerm &t, bool subtract);
