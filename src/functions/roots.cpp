#include "functions/roots.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "arith/factor_chain.h"
#include "arith/limb_root.h"
#include "arith/limbs.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "arith/working_length.h"
#include "functions/formula.h"
#include "functions/saved_block.h"
#include "platform/interrupt.h"
#include "platform/messages.h"
#include "platform/test_hooks.h"

int sqrt_ended_alternating = 0;
int sqrt_squared_steps = 0;
int sqrt_integer_root = 0;

void work_halve(int source) {
    const WorkRegister &s = work_register(source);
    work_clear(2);
    W2.exponent = s.exponent;
    W2.sign = s.sign;
    const int n = s.count;
    W2.count = (int16_t)(n + 1);
    // S x 5 shifted one place right. Digit s_i gives 5 s_i = 10 floor(s_i / 2)
    // + 5 (s_i mod 2): its tens land on position i, its units on i + 1. So
    // position p receives 5 (s_(p-1) mod 2) + floor(s_p / 2) <= 5 + 4 = 9,
    // a digit with no carry to pass on, and every position is formed on its
    // own: the digits are those of a schoolbook multiplication by 5 carried
    // from the right.
    if (n > 0) {
        const int16_t *d = s.digits;
        int16_t *h = W2.digits;
        h[0] = (int16_t)(d[0] >> 1);
        for (int i = 1; i < n; i++) h[i] = (int16_t)(5 * (d[i - 1] & 1) + (d[i] >> 1));
        h[n] = (int16_t)(5 * (d[n - 1] & 1));
    }
    // The exponent is unchanged, so this cannot overflow.
    if (W2.digits[0] == 0 || W2.count > work_digits) (void)work_normalize(2);
}

// 4- to 5-digit estimate of the root of W0 into W2: six integer Newton steps
// on its first 8 (even exponent) or 9 (odd exponent) digits.
void sqrt_estimate() {
    int32_t e = W0.exponent;
    bool even = e % 2 == 0;
    int32_t v = leading_integer(W0, even ? 8 : 9);
    int32_t g = even ? 7071 : 22360;
    for (int step = 0; step < 6; step++) g = (g + v / g) / 2;
    work_set_integer(2, g);
    W2.exponent = e > 0 ? (e + 1) / 2 : e / 2;
    W2.sign = sign_plus;
}

// Whether the first work_digits digit words of W2 and s agree.
static bool same_digits(const SavedNumber *s) {
    return std::memcmp(W2.digits, s->digits, (size_t)work_digits * sizeof W2.digits[0]) == 0;
}

// Whether the positive number (ea, da) exceeds (eb, db); both have at most
// work_digits digits and zeros after them.
static bool greater(int32_t ea, const int16_t *da, int32_t eb, const int16_t *db) {
    if (ea != eb) return ea > eb;
    return std::lexicographical_compare(db, db + work_digits, da, da + work_digits);
}

static bool saved_greater(const SavedNumber *a, const SavedNumber *b) {
    return greater(a->exponent, a->digits, b->exponent, b->digits);
}

// The full-length quotient x / g for an iterate g near the root of x, from
// the exact square of g instead of a long division. Let n = work_digits, G
// the integer of g's digits padded to n places (10^(n-1) <= G < 10^n) and
// u = 10^(e - n), e being g's exponent, so that g = G u. When x / u^2 is an
// integer X' (x's digits followed by zeros),
//   x / g = (X' / G) u = (G + R / G) u,   R = X' - G^2,
// and with m = floor(R / G), G + m = floor(G + R / G). When G + m has n
// digits, so has G + R / G (10^(n-1) and 10^n are integers), and x / g
// truncated to n significant digits, which is what work_divide leaves from
// its exact quotient digits, is (G + m) u: the digits of G + m under the
// exponent e. Near the root |R| / G is about 2 |s - g| / u (s the root), so
// the quotient of R by G has a limb or a few, and one square and that short
// division replace the n-digit long division. Writes the n digits of G + m
// to `digits` and returns 1; 0 when x / u^2 is not such an integer of at most
// 2n + 1 digits or G + m has not n digits, and then the caller divides.
static bool near_root_quotient(const SavedNumber &x, const WorkRegister &g, int16_t *digits) {
    const int n = work_digits;
    if (x.count <= 0 || x.count > n || g.count <= 0 || g.count > n || g.sign != sign_plus || x.sign != sign_plus)
        return false;
    const int64_t zeros = (int64_t)x.exponent - x.count - 2 * ((int64_t)g.exponent - n);
    if (zeros < 0 || x.count + zeros > 2 * n + 1) return false;
    uint32_t big[2 * max_limbs + 1], root[max_limbs], square[2 * max_limbs + 1], q[2 * max_limbs + 1];
    const int lx = limbs_from_padded_digits(x.digits, x.count, x.count + (int)zeros, big);
    const int lg = limbs_from_padded_digits(g.digits, g.count, n, root);
    limbs_square(root, lg, square);
    // |R| into `big`, the longer of X' and G^2 padded with zero limbs.
    int lr = lx > 2 * lg ? lx : 2 * lg;
    if (lr < lg + 1) lr = lg + 1;
    for (int i = lx; i < lr; i++) big[i] = 0;
    for (int i = 2 * lg; i < lr; i++) square[i] = 0;
    const int sign = limbs_compare(big, lr, square, lr);
    if (sign >= 0) {
        limbs_subtract_in_place(big, lr, square, lr);
    } else {
        limbs_subtract_in_place(square, lr, big, lr);
        std::memcpy(big, square, (size_t)lr * sizeof big[0]);
    }
    // |R| = floor(|R| / G) G + rest; T = G + m in `root`, one limb longer.
    while (lr > lg + 1 && big[lr - 1] == 0) lr--;
    const int lq = lr - lg + 1;
    limbs_divide(big, lr, root, lg, q);
    root[lg] = 0;
    if (sign >= 0) {
        if (limbs_add_in_place(root, lg + 1, q, lq < lg + 1 ? lq : lg + 1) != 0) return false;
        for (int i = lg + 1; i < lq; i++)
            if (q[i] != 0) return false;
    } else {
        // m = -(floor(|R| / G) + 1) when the rest is not zero.
        bool rest = false;
        for (int i = 0; i < lg; i++) rest = rest || big[i] != 0;
        if (rest) {
            const uint32_t one = 1;
            if (limbs_add_in_place(q, lq, &one, 1) != 0) return false;
        }
        for (int i = lg + 1; i < lq; i++)
            if (q[i] != 0) return false;
        uint32_t m[max_limbs + 1] = {};
        std::memcpy(m, q, (size_t)(lq < lg + 1 ? lq : lg + 1) * sizeof m[0]);
        if (limbs_compare(root, lg + 1, m, lg + 1) <= 0) return false;
        limbs_subtract_in_place(root, lg + 1, m, lg + 1);
    }
    if (limbs_digit_count(root, lg + 1) != n) return false;
    limbs_to_digits(root, lg + 1, digits, n);
    return true;
}

// W2 = x / W2 and W0 = the old W2, as quotient(x, w2()) leaves them, at the
// full length from the square of the iterate where near_root_quotient can,
// else by the long division.
static int quotient_by_iterate(const SavedNumber &x, bool full_length) {
    int16_t digits[max_work_digits];
    if (!full_length || sqrt_plain_steps || !near_root_quotient(x, W2, digits)) return quotient(x, w2());
    if (interrupted()) return 0;  // as the division would stop here
    sqrt_squared_steps++;
    work_copy(2, 0);
    // W2 holds g: at most n digits, zeros after them.
    std::memcpy(W2.digits, digits, (size_t)work_digits * sizeof digits[0]);
    W2.count = work_digits;
    return work_normalize(2);
}

// One Newton step g -> (g + x / g) / 2 with truncating division and halving:
// W2 = g on entry, the new iterate on return.
static int newton_step(const SavedNumber &x, bool full_length) {
    if (!quotient_by_iterate(x, full_length)) return 0;  // x / g, g left in W0
    if (!sum(w2(), w0())) return 0;                      // x / g + g
    work_copy(2, 1);
    work_halve(1);
    return 1;
}

// The iterates alternate between neighbours lo < hi around the root. hi is
// the root truncated to the working length exactly when hi^2 <= x, which is
// when the truncated quotient x / hi is still >= hi (truncation to a grid
// that holds hi keeps that comparison). Leaves the choice in W2.
static int choose_truncated_root(const SavedNumber &x, const SavedNumber &lo, const SavedNumber &hi) {
    if (!quotient(x, hi)) return 0;
    bool hi_too_large = greater(hi.exponent, hi.digits, W2.exponent, W2.digits);
    work_restore(hi_too_large ? &lo : &hi, 2);
    return 1;
}

// The reach of a clear (clear_digits) cut for the scope of a root to the
// positions its own steps write, and the old reach back at the end. A clear
// zeroes as far as the longest buffer ever in force so that digits left by
// work at a higher precision never reappear; once the three registers are
// cleared to that old reach, nothing inside the root writes past
// 2 work_digits + 5 positions of the length in force (the longest write is
// the long division's remainder, work_digits + 1 + the divisor's count
// positions, and set_precision raises the reach as the length grows), so
// every position past the cut reach stays zero and every clear leaves the
// registers digit for digit as a full clear would. The root's shortened
// steps then clear a few dozen or hundred positions, not thousands. W0 (the
// argument, saved) and W1 are cleared here; W2 holds the estimate, set with
// a full clear. The plain path keeps the full reach.
struct RootClearReach {
    int16_t saved = clear_digits;
    RootClearReach() {
        const int reach = buffer_digits > 2 * work_digits + 5 ? buffer_digits : 2 * work_digits + 5;
        if (reach >= clear_digits || sqrt_plain_steps) return;
        work_clear(0);
        work_clear(1);
        clear_digits = (int16_t)reach;
    }
    RootClearReach(const RootClearReach &) = delete;
    RootClearReach &operator=(const RootClearReach &) = delete;
    ~RootClearReach() { clear_digits = saved; }
};

// The root at the full length straight from the integer square root, the
// end the Newton iteration below is proved to reach. Let n = work_digits,
// s the root of x, E the estimate's exponent (the root's, by the rule that
// sets it) and u = 10^(E - n), so that on the grid of u an n-digit iterate
// with exponent E is an integer g, and X = x / u^2 is an integer (x has at
// most n digits and exponent 2E or 2E - 1). Let c = floor(sqrt(X)), r = X - c^2.
// Accuracy: each truncation to w digits lowers a value by a factor of at
// least 1 - 10^(1-w), so a step from g = s (1 + e), |e| <= 10^-3, gives
// s (1 + e') with -4 10^(1-w) <= e' <= e^2 / (2 (1 + e)) <= e^2 (the sum
// g + x / g is at least 2 s, and exceeds it by s e^2 / (1 + e)). The
// estimate is checked below to lie within 10^-3 of the root, so every
// iterate from the first one at the full length on lies within 10^-6.
// Bands: take c's first nine digits between 1.0001 and 4.9999 or between
// 5.0001 and 9.9999 (times 10^8). Then every such iterate has n digits and
// exponent E, so does x / g, and the sum g + x / g either stays below 10^n
// (lower band) or reaches it (upper band: the sum's digit count grows, it
// is cut at 10u, and halving it then loses nothing), so that one step is
//   lower band: g' = floor((g + X / g) / 2),
//   upper band: g' = 5 floor((g + X / g) / 10)
// (a truncating quotient followed by a truncating sum is a truncation of
// the exact sum to the coarser grid). In the lower band g' >= c always
// (g + X / g >= 2 sqrt(X)), and g' < g whenever g > c (then g > sqrt(X)), so
// the iterates fall to c and no earlier one equals its successor; c is
// followed by c + floor(f / 2), f = floor(X / c) - c = floor(r / c), so by
// itself when r < 2 c (r = 2 c makes c and c + 1 alternate, which is left
// to the iteration). In the upper band the same holds for h = 5 floor(c / 5)
// among the multiples of five that every step leaves: g' >= h, g' <= g - 5
// for g >= h + 5 > s, and h stays when floor(X / h) - h < 10. Each step at least squares the
// relative error or lands within a unit, so this happens long before the
// step limit. The iteration thus ends on g = c (or h) through a last step
// that starts from g, with the quotient g + f, f = floor((X - g^2) / g).
// Its registers are written here as that step leaves them: W0 = g; W1 = the sum g + (g + f) = 2 g + f as
// work_add leaves it (in the upper band it has n + 1 digits and is cut to
// n at 10u); W2 = its half (by work_halve, the step's own halving). A digit
// g_i of g passes a carry to the left in 2 g exactly when g_i >= 5, whatever
// carry it receives, so the digits of 2 g + f come position by position
// (the last digit of 2 g is even, or 0 in the upper band, so f adds
// without a carry). W0's count is the one difference: the iteration's
// halving may have left g with one trailing zero counted; no caller reads
// W0 after a root before loading it.
struct IntegerRoot {
    int32_t exponent;                // g's exponent, E
    bool upper;                      // in the upper band
    int16_t g[max_work_digits];      // the last iterate's n digits
    int16_t twice[max_work_digits];  // the n digits of 2 g + f after its leading carry
};

// The digits of the root's last step, when x lies in the bands and the
// estimate in W2 is near enough; false otherwise. Reads the work registers only.
static bool integer_root(const SavedNumber &x, IntegerRoot &root) {
    const int n = work_digits;
    if (sqrt_plain_steps || sqrt_integer_root_off || x.count <= 0 || x.count > n || x.sign != sign_plus) return false;
    const int64_t zeros = (int64_t)x.exponent - x.count - 2 * ((int64_t)W2.exponent - n);
    if (zeros < 0 || x.count + zeros > 2 * n) return false;
    uint32_t a[2 * max_limbs + 1], c[limb_root_length(2 * max_limbs)], r[limb_root_length(2 * max_limbs)];
    const int la = limbs_trimmed(a, limbs_from_padded_digits(x.digits, x.count, x.count + (int)zeros, a));
    if (la == 0) return false;
    int lc = 0, lr = 0, unknown = 0;
    limbs_sqrt_rem(a, la, c, &lc, r, &lr, &unknown);
    if (limbs_digit_count(c, lc) != n) return false;
    limbs_to_digits(c, lc, root.g, n);
    int32_t lead = 0;
    for (int i = 0; i < 9; i++) lead = 10 * lead + root.g[i];
    const bool upper = lead >= 500000000;
    if (!(lead >= 100010000 && lead < 499990000) && !(lead >= 500010000 && lead < 999990000)) return false;
    if (std::abs(leading_integer(W2, 5) - lead / 10000) > 9) return false;
    // g = c - d, d = c mod 5 in the upper band; X - g^2 = r + d (2 c - d).
    const int d = upper ? root.g[n - 1] % 5 : 0;
    const int w = lc + 2;
    uint32_t rest[max_limbs + 4], g[max_limbs + 4];
    std::memcpy(rest, r, (size_t)lr * sizeof r[0]);
    std::memset(rest + lr, 0, (size_t)(w - lr) * sizeof r[0]);
    std::memcpy(g, c, (size_t)lc * sizeof c[0]);
    g[lc] = g[lc + 1] = 0;
    if (d > 0) {
        uint32_t twice[max_limbs + 4];
        const int lt = limbs_multiply_small(c, lc, (uint64_t)(2 * d), twice);  // 2 d c
        (void)limbs_add_in_place(rest, w, twice, lt);
        const uint32_t dd = (uint32_t)(d * d), dv = (uint32_t)d;
        limbs_subtract_in_place(rest, w, &dd, 1);
        limbs_subtract_in_place(g, w, &dv, 1);
        root.g[n - 1] = (int16_t)(root.g[n - 1] - d);
    }
    // f = floor(rest / g); false when it reaches the limit, where the last
    // two iterates alternate. When r is known in its leading limbs only, the
    // true rest is this one less something below base^unknown, so f is its
    // f too when what is left after f times g is at least base^unknown;
    // otherwise the iteration decides.
    const int limit = upper ? 10 : 2;
    int f = 0;
    uint32_t spare[max_limbs + 4];
    uint32_t *left = rest, *next = spare;
    while (limbs_compare(left, w, g, w) >= 0) {
        if (++f >= limit) return false;
        (void)limbs_subtract(left, g, w, next);  // left >= g: no borrow out
        std::swap(left, next);
    }
    if (unknown > 0 && limbs_trimmed(left, w) <= unknown) return false;
    // 2 g + f, position by position; in the upper band the leading carry is
    // the sum's first digit and the last digit is cut.
    const int16_t *__restrict gd = root.g;
    int16_t *__restrict t = root.twice + (upper ? 1 : 0);
    for (int i = 0; i < n - 1; i++) {
        const int16_t v = (int16_t)(gd[i] + gd[i] + (int16_t)(gd[i + 1] >= 5));
        t[i] = (int16_t)(v >= 10 ? v - 10 : v);
    }
    if (upper) {
        root.twice[0] = 1;  // and the last digit, f, is cut
    } else {
        const int v = 2 * gd[n - 1] + f;
        t[n - 1] = (int16_t)(v >= 10 ? v - 10 : v);
    }
    root.exponent = W2.exponent;
    root.upper = upper;
    return true;
}

// The registers of the iteration's last step from the digits integer_root
// found, at the full length: W0 = g, W1 = 2 g + f, W2 = the root.
static int last_step_from(const IntegerRoot &root) {
    const int n = work_digits;
    if (interrupted()) return 0;  // as the step's division would stop here
    W0.exponent = root.exponent;
    W0.sign = sign_plus;
    W0.count = (int16_t)n;
    std::memcpy(W0.digits, root.g, (size_t)n * sizeof root.g[0]);
    if (!work_normalize(0)) return 0;
    W1.exponent = root.exponent + (root.upper ? 1 : 0);
    W1.sign = sign_plus;
    W1.count = (int16_t)n;
    std::memcpy(W1.digits, root.twice, (size_t)n * sizeof root.twice[0]);
    if (!work_normalize(1)) return 0;
    work_halve(1);
    assert(std::memcmp(W2.digits, root.g, (size_t)n * sizeof root.g[0]) == 0);
    sqrt_integer_root = 1;
    return 1;
}

int work_sqrt() {
    if (W0.sign == sign_minus) return fail(msg_negative_argument);
    if (W0.count == 0) return zero_result();
    SavedBlock block;
    if (!block.allocate(3)) return 0;
    SavedNumber &X = block[0], &P = block[1], &before = block[2];
    work_save(0, &X);
    sqrt_estimate();
    const PrecisionRestorer restorer;
    sqrt_ended_alternating = 0;
    sqrt_squared_steps = 0;
    sqrt_integer_root = 0;
    IntegerRoot direct;
    const bool decided = integer_root(X, direct);

    // The last step's registers are normalised (their tails cleared to the
    // longest reach) as the iteration leaves them, so the decided root needs
    // none of the iteration's shortened lengths and clears.
    if (decided) {
        if (interrupted()) return 0;  // as the first division would stop here
        return last_step_from(direct);
    }
    // The first steps run at 8 digits and the working length doubles each
    // step up to the user's: Newton's step doubles the correct digits, and
    // the estimate already has four.
    const int16_t p0 = restorer.saved;
    if (p0 > 8) set_precision(8);
    const RootClearReach reach;
    for (int full_steps = 0;;) {
        saved_copy(&P, &before);
        work_save(2, &P);
        if (!newton_step(X, precision == p0)) return 0;
        if (X.count <= work_digits) {
            if (same_digits(&P)) {
                if (precision == p0) return 1;
                // Settled at a shortened length, which proves the root only
                // to that length: the halving drops the digit one place past
                // the shortest x (1 + 10^-24 settles on 1 at 25 digits), and
                // the digits of the root beyond the length are unseen. The
                // settled iterate is as good a start as any: go on at the
                // full length, where an exact root settles again at once.
                set_precision(p0);
                continue;
            }
            // Truncation can leave the iterates swapping two neighbouring
            // values for ever: the iterate of two steps ago came back.
            if (precision == p0 && full_steps > 0 && same_digits(&before) && W2.exponent == before.exponent) {
                sqrt_ended_alternating = 1;
                return saved_greater(&P, &before) ? choose_truncated_root(X, before, P)
                                                  : choose_truncated_root(X, P, before);
            }
        }
        if (precision < p0) {
            set_precision((int16_t)(2 * precision < p0 ? 2 * precision : p0));
        } else if (++full_steps >= sqrt_full_precision_steps) {
            return 1;
        }
    }
}

int work_reciprocal() { return quotient(integer(1), w0()); }

int work_factorial() {
    if (W0.count == 0) return integer_result(1);
    if (W0.sign == sign_minus) return fail(msg_negative_argument);
    if (!is_integer(W0)) return fail(msg_argument_not_integer);
    if (W0.exponent == 1 && (W0.digits[0] == 1 || W0.digits[0] == 2)) {
        work_copy(0, 2);
        return 1;
    }
    if (W0.exponent > 6) return fail(msg_overflow);
    int32_t n = leading_integer(W0, W0.exponent);
    work_set_integer(2, 6);
    return n < 4 ? 1 : work_multiply_factors(4, n, "factors");
}
