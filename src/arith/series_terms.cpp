#include "arith/series_terms.h"

#include <cassert>
#include <cstring>

#include "arith/precision.h"
#include "arith/simd.h"
#include "platform/test_hooks.h"

SeriesTrace series_trace;

namespace {

constexpr uint64_t ten_to(int k) {
    uint64_t p = 1;
    for (int i = 0; i < k; i++) p *= 10;
    return p;
}

// Errors above this are never useful: a sum is told only when the term's
// bound lies inside the sum's last digit, series_guard_digits decades wide.
constexpr uint64_t largest_error = 100000000;

uint64_t saturated(uint64_t e) { return e > largest_error ? largest_error : e; }

// ceil(e F) for F < 10^exponent, exponent <= 0.
uint64_t scaled_by_factor(uint64_t e, int32_t exponent) {
    if (e == 0) return 0;
    if (exponent < -15) return 1;
    uint64_t p = ten_to(-exponent);
    return (e + p - 1) / p;
}

// Whether every integer within `error` of the n-limb integer x (n >= 1,
// x non-zero) has as many decimal digits as x has: x - 10^(d - 1) >= error
// and 10^d - 1 - x >= error, d being x's digit count. Both differences
// differ from x only in the top limb (or are x's limbs complemented below
// it), so a non-zero limb above the first decides each at once.
bool digit_count_settled(const uint32_t *x, int n, int d, uint64_t error) {
    const uint32_t top_power = (uint32_t)ten_to((d - 1) % limb_digits);  // 10^(d - 1) within the top limb
    const uint32_t top_limit = (uint32_t)ten_to((d - 1) % limb_digits + 1) - 1;
    // Lower: x with its top limb lowered by top_power.
    uint32_t top_low = x[n - 1] - top_power;
    bool above_low = false, below_high = false;
    if (n == 1) {
        above_low = top_low >= error;
        below_high = (uint64_t)(top_limit - x[0]) >= error;
        return above_low && below_high;
    }
    above_low = top_low != 0 || x[0] >= error;
    for (int k = 1; k < n - 1 && !above_low; k++) above_low = x[k] != 0;
    below_high = top_limit != x[n - 1] || (uint64_t)(limb_base - 1 - x[0]) >= error;
    for (int k = 1; k < n - 1 && !below_high; k++) below_high = x[k] != limb_base - 1;
    return above_low && below_high;
}

// acc[c] += x0 y[c] + x1 y[c - 1] + x2 y[c - 2] + x3 y[c - 3] for from <= c < to,
// y padded with zeros so that every index read exists.
LIMB_SWEEP void four_rows(uint64_t *__restrict acc, const uint32_t *__restrict y, const uint32_t *__restrict x,
                          int from, int to) {
    const uint64_t x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3];
    for (int c = from; c < to; c++) acc[c] += x0 * y[c] + x1 * y[c - 1] + x2 * y[c - 2] + x3 * y[c - 3];
}

// In place x = floor(x / m) over n limbs; m >= 2.
void divide_in_place(uint32_t *x, int n, uint32_t m) {
    uint64_t r = 0;
    int i = n - 1;
#if NUMBRA_X86_64_DIVIDE
    for (; i >= 1; i -= 2) limbs_short_division_two_steps(&r, x[i], x[i - 1], m, &x[i], &x[i - 1]);
#endif
    for (; i >= 0; i--) x[i] = limbs_short_division_step(&r, x[i], m);
}

// divide_in_place on x by m and on y by my at once. Each division's steps
// wait on the one before (the remainder), so the two chains are taken in
// turn while both have limbs left, which lets the processor overlap them;
// every step is one of divide_in_place's, and the rest of each goes on as
// there, so both quotients are floor(x / m) and floor(y / my) exactly.
void divide_two_in_place(uint32_t *x, int n, uint32_t m, uint32_t *y, int ny, uint32_t my) {
#if NUMBRA_X86_64_DIVIDE
    uint64_t r = 0, ry = 0;
    int i = n - 1, j = ny - 1;
    for (; i >= 1 && j >= 1; i -= 2, j -= 2) {
        limbs_short_division_two_steps(&r, x[i], x[i - 1], m, &x[i], &x[i - 1]);
        limbs_short_division_two_steps(&ry, y[j], y[j - 1], my, &y[j], &y[j - 1]);
    }
    // The rest of each: the remainder carried into a division of the
    // limbs left below, whose quotient limbs follow those already written.
    for (; i >= 1; i -= 2) limbs_short_division_two_steps(&r, x[i], x[i - 1], m, &x[i], &x[i - 1]);
    for (; j >= 1; j -= 2) limbs_short_division_two_steps(&ry, y[j], y[j - 1], my, &y[j], &y[j - 1]);
    for (; i >= 0; i--) x[i] = limbs_short_division_step(&r, x[i], m);
    for (; j >= 0; j--) y[j] = limbs_short_division_step(&ry, y[j], my);
#else
    divide_in_place(x, n, m);
    divide_in_place(y, ny, my);
#endif
}

}  // namespace

bool series_fixed_point_may_start(SeriesNumber sum, SeriesNumber term, int more_decades) {
    if (series_plain_only) return false;
    if (sum.count == 0 || term.count == 0 || sum.sign != term.sign) return false;
    if ((int64_t)sum.exponent - term.exponent < series_guard_digits + more_decades) return false;
    // The unit, and every exponent of a product or quotient formed here
    // (never below the unit, never above the sum), stay far from the limits.
    int64_t unit = (int64_t)sum.exponent - series_guard_digits - work_digits;
    return unit > (int64_t)min_exponent + 64 && sum.exponent < max_exponent - 64;
}

void series_sum_start(SeriesSum *s, SeriesNumber sum) {
    assert(sum.count > 0 && sum.count <= work_digits);
    const int length = work_digits + series_guard_digits;
    s->unit = sum.exponent - length;
    s->sign = sum.sign;
    s->n = limbs_trimmed(s->limbs, limbs_from_padded_digits(sum.digits, sum.count, length, s->limbs));
    s->digits = length;
}

void series_sum_to_work(const SeriesSum &s, int k) {
    WorkRegister &w = work_register(k);
    assert(s.digits <= buffer_digits && s.n > 0);
    limbs_to_digits(s.limbs, s.n, w.digits, s.digits);
    w.exponent = series_sum_exponent(s);
    w.sign = s.sign;
    w.count = (int16_t)s.digits;
    (void)work_normalize(k);  // the zeros past the kept digits; the exponent is far inside the range
}

int series_term_start(SeriesTerm *t, SeriesNumber w, int32_t unit) {
    int64_t whole = (int64_t)w.exponent - unit;  // digits of |w| above the unit
    if (w.count == 0 || whole < 1 || whole > work_digits) return 0;
    const int p = (int)whole;
    const int used = w.count < p ? w.count : p;
    t->n = limbs_trimmed(t->limbs, limbs_from_padded_digits(w.digits, used, p, t->limbs));
    t->error = 1;
    return t->n > 0;
}

void series_factor_start(SeriesFactor *f, SeriesNumber x) {
    assert(x.count > 0 && x.exponent <= 0);
    // F = 10^(-8 z) Fm with Fm's first digit within the first limb after the point.
    const int z = -x.exponent / limb_digits;
    const int lead = -x.exponent - limb_digits * z;
    const int length = lead + x.count;
    const int n = (length + limb_digits - 1) / limb_digits;
    int16_t digits[max_work_digits + limb_digits];
    std::memset(digits, 0, (size_t)lead * sizeof digits[0]);
    std::memcpy(digits + lead, x.digits, (size_t)x.count * sizeof digits[0]);
    f->n = limbs_from_padded_digits(digits, length, limb_digits * n, f->limbs);
    f->shift = n + z;
    f->exponent = x.exponent;
}

int series_start(SeriesSum *s, SeriesTerm *t, SeriesFactor *f, SeriesNumber sum, SeriesNumber term,
                 SeriesNumber factor) {
    if (factor.count == 0) return 0;
    series_sum_start(s, sum);
    if (!series_term_start(t, term, s->unit)) return 0;
    series_factor_start(f, factor);
    return 1;
}

// Y = floor(X Fc / B^s) from the product's columns s - 2 and up only, Fc
// being F's limbs from j0 on and s = shift - j0 (B = 10^8). Below X F
// by less than 3:
//  - the limbs of F below j0 are below B^j0 / B^shift of F, which times
//    X < B^lx is below B^(lx + j0 - shift) <= 1 / B (j0 <= shift - lx - 1);
//  - the columns below s - 2 hold at most min(lx, lf) <= 272 products
//    below B^2 each, in all below 272 B^(s - 1) B / (B - 1), under one
//    unit of B^s;
//  - the floor takes less than one more.
namespace {

// The columns of a product X F before their carries: acc[c0 .. end), the
// limbs from column s on being the product's.
struct ProductColumns {
    uint64_t acc[2 * max_limbs + 8];
    int c0, s, end;
};

// The columns of t x f into p, the bound carried on; 0 when the product is
// settled already (t->n then set).
int product_columns(SeriesTerm *t, const SeriesFactor &f, ProductColumns *p) {
    t->error = saturated(scaled_by_factor(t->error, f.exponent) + 4);
    const int lx = t->n;
    if (lx == 0) return 0;
    int j0 = f.shift - lx - 1;
    if (j0 < 0) j0 = 0;
    if (j0 >= f.n) {  // X F below 1 / B
        t->n = 0;
        return 0;
    }
    const int lf = f.n - j0;
    const int s = f.shift - j0;
    const int c0 = s - 2 > 0 ? s - 2 : 0;
    const int columns = lx + lf;
    uint32_t y[max_limbs + 8];
    std::memset(y, 0, 3 * sizeof y[0]);
    std::memcpy(y + 3, f.limbs + j0, (size_t)lf * sizeof y[0]);
    std::memset(y + 3 + lf, 0, 4 * sizeof y[0]);
    uint32_t *x = t->limbs;
    std::memset(x + lx, 0, 4 * sizeof x[0]);  // rows past the last are zero
    uint64_t *acc = p->acc;
    std::memset(acc + c0, 0, (size_t)(columns + 4 - c0) * sizeof acc[0]);
    for (int i = 0; i < lx; i += 4) {
        // Rows i .. i + 3 reach columns i .. i + lf + 2; only those from c0 are formed.
        int from = c0 - i > 0 ? c0 - i : 0;
        int to = lf + 3;
        if (from < to) four_rows(acc + i, y + 3, x + i, from, to);
    }
    p->c0 = c0;
    p->s = s;
    p->end = columns + 3;
    return 1;
}

// t = the limbs of p's columns.
void carry_columns(SeriesTerm *t, const ProductColumns &p) {
    uint32_t limbs[2 * max_limbs + 8];
    [[maybe_unused]] const uint64_t carry = limbs_carry_columns(p.acc + p.c0, p.end - p.c0, limbs);
    assert(carry == 0);
    const int first = p.s > p.c0 ? p.s : p.c0;  // the limbs kept, from column s on
    const int ny = p.end - first;
    std::memcpy(t->limbs, limbs + (first - p.c0), (size_t)ny * sizeof t->limbs[0]);
    t->n = limbs_trimmed(t->limbs, ny);
}

}  // namespace

void series_term_multiply(SeriesTerm *t, const SeriesFactor &f) {
    ProductColumns p;
    if (product_columns(t, f, &p)) carry_columns(t, p);
}

void series_term_multiply_pair(SeriesTerm *t, SeriesTerm *u, const SeriesFactor &f) {
    ProductColumns p, q;
    const bool columns_t = product_columns(t, f, &p), columns_u = product_columns(u, f, &q);
    if (columns_t) carry_columns(t, p);
    if (columns_u) carry_columns(u, q);
}

void series_term_divide(SeriesTerm *t, uint32_t m) {
    assert(m >= 1);
    t->error = saturated((t->error + m - 1) / m + 2);
    if (m == 1 || t->n == 0) return;
    divide_in_place(t->limbs, t->n, m);
    t->n = limbs_trimmed(t->limbs, t->n);
}

void series_term_divide_pair(SeriesTerm *t, uint32_t m, SeriesTerm *u, uint32_t mu) {
    if (m == 1 || t->n == 0 || mu == 1 || u->n == 0) {
        series_term_divide(t, m);
        series_term_divide(u, mu);
        return;
    }
    t->error = saturated((t->error + m - 1) / m + 2);
    u->error = saturated((u->error + mu - 1) / mu + 2);
    divide_two_in_place(t->limbs, t->n, m, u->limbs, u->n, mu);
    t->n = limbs_trimmed(t->limbs, t->n);
    u->n = limbs_trimmed(u->limbs, u->n);
}

void series_term_multiply_small(SeriesTerm *t, uint32_t m) {
    assert(m >= 1);
    const int dx = limbs_digit_count(t->limbs, t->n);
    int dm = 1;
    while (dm < 10 && m >= ten_to(dm)) dm++;
    // m (X + error) < 10^dm 2 10^dx with error below 10^8 <= 10^dx, or below 10^(dm + 9).
    const int bound = dx > 8 ? dm + dx + 1 : dm + 9;
    t->error = bound <= work_digits ? saturated(t->error * m + 1) : largest_error;
    t->n = limbs_multiply_small(t->limbs, t->n, m, t->limbs);
}

void series_term_copy(const SeriesTerm &from, SeriesTerm *to) {
    std::memcpy(to->limbs, from.limbs, (size_t)from.n * sizeof to->limbs[0]);
    to->n = from.n;
    to->error = from.error;
}

// The sum V = S +- T, T within e of X. Every value within e of V truncates
// to work_digits digits alike, and has V's digit count, when the low k =
// digits(V) - work_digits digits of V (low) satisfy e <= low and
// low + e < 10^k: no multiple of 10^k lies in (V - e, V + e], and those
// values keep V's leading digits. That truncation is then V - low. Trunc
// toward zero of a magnitude is what the work registers' addition and
// subtraction give when the term lies work_digits decades or fewer below
// the sum; further below, they keep the sum as it is.
LIMB_SWEEP int series_sum_add(SeriesSum *s, const SeriesTerm &t, bool subtract, int32_t *term_exponent) {
    if (series_undecided_after >= 0 && series_undecided_after-- == 0) return 0;
    const uint64_t e = t.error;
    if (e >= largest_error || t.n == 0) return 0;
    const int dx = limbs_digit_count(t.limbs, t.n);
    if (!digit_count_settled(t.limbs, t.n, dx, e)) return 0;
    *term_exponent = s->unit + dx;
    const int gap = s->digits - dx;
    if (gap < series_guard_digits - 1 || t.n > s->n) return 0;
    if (gap > work_digits) return 1;  // below the sum's reach: kept as it is
    uint32_t *v = s->limbs;
    int n = s->n;
    // Over the term's limbs in one pass that does not wait (into a copy),
    // then the carry or borrow on through the sum's higher limbs.
    uint32_t below[max_limbs + 4];
    int at = t.n;
    if (subtract) {
        uint32_t borrow = limbs_subtract(v, t.limbs, t.n, below);
        std::memcpy(v, below, (size_t)t.n * sizeof v[0]);
        for (; borrow && at < n; at++) {
            borrow = v[at] == 0;
            v[at] = borrow ? limb_base - 1 : v[at] - 1;
        }
        if (borrow) return 0;
        n = limbs_trimmed(v, n);
    } else {
        uint32_t carry = limbs_add(v, t.limbs, t.n, below);
        std::memcpy(v, below, (size_t)t.n * sizeof v[0]);
        for (; carry && at < n; at++) {
            carry = v[at] == limb_base - 1;
            v[at] = carry ? 0 : v[at] + 1;
        }
        if (carry) v[n++] = 1;
    }
    s->n = n;
    const int digits = limbs_digit_count(v, n);
    const int k = digits - work_digits;
    if (k < 1 || k > 2 * limb_digits || n < 2) return 0;
    const uint64_t high_part = k > limb_digits ? v[1] % ten_to(k - limb_digits) : 0;
    const uint64_t low = k > limb_digits ? high_part * limb_base + v[0] : v[0] % ten_to(k);
    if (low < e || low + e >= ten_to(k)) return 0;
    if (k > limb_digits) {
        v[0] = 0;
        v[1] -= (uint32_t)high_part;
    } else {
        v[0] -= (uint32_t)low;
    }
    s->digits = digits;
    return 1;
}

SeriesStep series_sum_take(SeriesSum *s, const SeriesTerm &t, bool subtract) {
    int32_t term_exponent;
    if (!series_sum_add(s, t, subtract, &term_exponent)) {
        series_trace.fallbacks++;
        return SeriesStep::undecided;
    }
    series_trace.fast_terms++;
    return series_sum_exponent(*s) - term_exponent >= work_digits ? SeriesStep::done : SeriesStep::more;
}
