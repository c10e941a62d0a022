#include "arith/factor_chain.h"

#include <cassert>
#include <cstring>

#include "arith/limbs.h"
#include "arith/multiply.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "arith/simd.h"
#include "platform/interrupt.h"
#include "platform/progress.h"

// The chain on integers. W2 is x_0 10^E with x_0 the integer of its digits;
// factor j (f_j) turns x_{j-1} into
//     x_j = floor(x_{j-1} f_j / 10^(s_j)),  s_j = max(0, digits(x_{j-1} f_j) - keep),
// keep = work_digits: the first keep significant digits of the exact product,
// which is what work_multiply keeps (the value x_j 10^(E + s_1 + ... + s_j)
// does not depend on how many trailing zeros x carries).
//
// One step alone. floor(x f / 10^s) = floor(x (f 10^(8 - s)) / 10^8) for
// 0 < s <= 8: one pass of x times G = f 10^(8 - s) whose lowest limb is
// dropped. Each limb product plus carry stays below 2^64 while G < 10^11
// (the carry is below G + 1, and 10^8 (10^11 + 1) < 2^64); a larger G is
// split into a pass times f and one times 10^(8 - s).
//
// A batch of k factors in one pass. With x_{j-1} f_j = x_j 10^(s_j) + r_j,
// 0 <= r_j < 10^(s_j), and S_j = s_1 + ... + s_j, S = S_k, F = f_1 ... f_k,
// induction on j gives
//     x_k 10^S = x_0 F - C,   C = sum_j r_j 10^(S_(j-1)) f_(j+1) ... f_k >= 0.
// A term with r_j != 0 has s_j > 0, so x_j and every later x_m have exactly
// keep digits; each later cut loses less than 10^(1-keep) of the value, so
// f_(j+1) ... f_k / 10^(S - S_j) <= (x_k / x_j) / (1 - 10^(1-keep))^k
// < 10.0000001 (keep >= 12, k <= 64), and C < 10.0000001 k 10^S. So with
// Q = floor(x_0 F / 10^S) and R = x_0 F mod 10^S,
//     x_k = Q - d,   d = (C - R) / 10^S, an integer with 0 <= d < 10.0000001 k,
// below 641 < 10^3. Q comes from the product x_0 (F 10^t) with
// t = (-S) mod 8, whose limbs from (S + t) / 8 on are Q: no digit shift.
//
// The last three digits of x_k follow from the low digits of x_0 alone (the
// walk): if Y = y + u 10^m (u an integer) and m >= s, then
//     floor(Y f / 10^s) = floor(y f / 10^s) + u f 10^(m - s),
// so Y == y (mod 10^m) gives floor(Y f / 10^s) == floor(y f / 10^s)
// (mod 10^(m - s)). Starting from y == x_0 (mod 10^M), M = S + 3, and doing
// each step of the chain on y (the one-step pass above, or a few steps in
// one pass where walk_group can) leaves y == x_k (mod 10^3) after the k
// steps. Any representative of y modulo a
// larger power of ten will do, so y is held in the w limbs that cover the
// digits still valid, ceil(m / 8) with m = M - S_j, and the limbs above are
// simply not formed. Knowing y = x_k mod 10^3, d = (Q - y) mod 10^3, and
// x_k = Q - d exactly.
//
// The shifts s_j come from the digit count of x_{j-1} f_j, read off a
// floating-point estimate of the leading digits carried through the batch
// with a bound on its relative error; a factor whose product lies too near a
// power of ten to tell goes alone, with its exact product's digits counted.

namespace {

constexpr int guard_digits = 3;       // the low digits of x_k that the walk gives
constexpr int max_batch = 64;         // k: d < 641, below 10^3
constexpr int max_batch_shift = 248;  // the most S any batch takes
constexpr int walk_limbs = (max_batch_shift + guard_digits + limb_digits - 1) / limb_digits;
constexpr int max_factor_power = 199;  // F < 10^200.0001, so F 10^t < 10^208
constexpr int max_factor_limbs = 26;
constexpr uint64_t max_chunk = 1000000000000ull;           // 10^12
constexpr uint64_t max_pass_multiplier = 100000000000ull;  // 10^11: limb x G + carry < 2^64

constexpr uint32_t power10(int k) {
    uint32_t p = 1;
    for (int i = 0; i < k; i++) p *= 10;
    return p;
}

constexpr uint32_t small_powers[9] = {power10(0), power10(1), power10(2), power10(3), power10(4),
                                      power10(5), power10(6), power10(7), power10(8)};
// 10^0 .. 10^24 as doubles: exact up to 10^22, the rest correctly rounded.
constexpr double exact_powers[25] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12,
                                     1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23, 1e24};

struct Chain {
    // x at buffer + 3: three zero limbs below it for the product's sweeps.
    uint32_t buffer[max_limbs + 8] = {};
    uint32_t *x = buffer + 3;
    int lx;     // limbs of x
    int D;      // digits of x
    int64_t E;  // the value is x 10^E
    int keep;
    int shift_cap;  // the most S a batch takes at this length
};

// x = floor(x G / 10^8) in place, G < 10^11; returns the new length.
int multiply_drop_limb(uint32_t *x, int lx, uint64_t G) {
    uint64_t carry = (uint64_t)x[0] * G / limb_base;
    for (int i = 1; i < lx; i++) {
        uint64_t t = (uint64_t)x[i] * G + carry;
        carry = t / limb_base;
        x[i - 1] = (uint32_t)(t - carry * limb_base);
    }
    int n = lx - 1;
    for (; carry != 0; n++) {
        uint64_t next = carry / limb_base;
        x[n] = (uint32_t)(carry - next * limb_base);
        carry = next;
    }
    while (n > 0 && x[n - 1] == 0) n--;
    return n;
}

// x = floor(x f / 10^s), 0 <= s <= 7, f < 10^6.
int multiply_shift(uint32_t *x, int lx, uint32_t f, int s) {
    if (s == 0) return limbs_multiply_small(x, lx, f, x);
    uint64_t G = (uint64_t)f * small_powers[limb_digits - s];
    if (G >= max_pass_multiplier) {
        lx = limbs_multiply_small(x, lx, f, x);
        G = small_powers[limb_digits - s];
    }
    return multiply_drop_limb(x, lx, G);
}

// One factor with its exact product's digits counted.
void single_step(Chain &c, uint32_t f) {
    uint32_t p[max_limbs + 2];
    int lp = limbs_multiply_small(c.x, c.lx, f, p);
    int digits = limbs_digit_count(p, lp);
    int s = digits > c.keep ? digits - c.keep : 0;
    c.lx = multiply_shift(c.x, c.lx, f, s);
    c.D = digits - s;
    c.E += s;
}

// x / 10^D, the leading digits as a fraction in [0.1, 1), from the top three
// limbs: within a relative 1e-15 (the limbs below lose less than 10^-16 of
// v; v is rounded at most twice, the power at most once, the quotient once).
double leading_fraction(const Chain &c) {
    double v = 0;
    int from = c.lx - 3 > 0 ? c.lx - 3 : 0;
    for (int i = c.lx - 1; i >= from; i--) v = v * limb_base + c.x[i];
    return v / exact_powers[c.D - limb_digits * from];
}

// y = floor(y G / 10^8) mod 10^(8 n) for y[0 .. n], G < 10^11.
void walk_drop_limb(uint32_t *y, int n, uint64_t G) {
    uint64_t carry = (uint64_t)y[0] * G / limb_base;
    for (int i = 1; i <= n; i++) {
        uint64_t t = (uint64_t)y[i] * G + carry;
        carry = t / limb_base;
        y[i - 1] = (uint32_t)(t - carry * limb_base);
    }
}

// y = y f mod 10^(8 n), f < 10^11.
void walk_multiply(uint32_t *y, int n, uint64_t f) {
    uint64_t carry = 0;
    for (int i = 0; i < n; i++) {
        uint64_t t = (uint64_t)y[i] * f + carry;
        carry = t / limb_base;
        y[i] = (uint32_t)(t - carry * limb_base);
    }
}

// Up to three cutting steps of the walk in one pass. For steps with shifts
// s_i > 0 adding up to T <= 8 and factors f_i, H = f_1 ... f_n, the chain
// of those steps on any y >= 0, split as y = u 10^8 + a, is
//     chain(y) = u H 10^(8 - T) + chain(a)
// (each step takes u's part along exactly, as in the walk's own argument,
// since 8 >= every partial sum of the shifts), while
//     floor(y H / 10^T) = u H 10^(8 - T) + floor(a H / 10^T).
// So chain(y) = floor(y H / 10^T) - e with e = floor(a H / 10^T) - chain(a),
// from the low limb a alone: one pass times G = H 10^(8 - T) that drops a
// limb, less e. e >= 0, and e < 31 by the batch's bound on C (n <= 3 cut
// steps), below 10^8. Each step's G_i = f_i 10^(8 - s_i) is below 10^9, so
// f_i < 10^(s_i + 1): chain(a) stays below a 10^i after i steps, every
// product z G_i below 10^19, and G < 10^(8 + n) <= 10^11.
constexpr uint64_t max_group_step = 1000000000;  // 10^9

// y = chain(y) mod 10^(8 n) for the steps G_i[0 .. count) (see above);
// reads y[0 .. n].
void walk_group(uint32_t *y, int n, uint64_t G, const uint64_t *G_i, int count) {
    const uint64_t a = y[0];
    const uint64_t top = a * G / limb_base;  // floor(a H / 10^T)
    uint64_t z = a;
    for (int i = 0; i < count; i++) z = z * G_i[i] / limb_base;
    uint64_t e = top - z;
    assert(e < 31);
    uint64_t carry = top;
    for (int i = 1; i <= n; i++) {
        uint64_t t = (uint64_t)y[i] * G + carry;
        carry = t / limb_base;
        y[i - 1] = (uint32_t)(t - carry * limb_base);
    }
    // Less e, modulo 10^(8 n).
    for (int i = 0; e != 0 && i < n; i++) {
        if (y[i] >= e) {
            y[i] -= (uint32_t)e;
            e = 0;
        } else {
            y[i] = (uint32_t)(y[i] + limb_base - e);
            e = 1;
        }
    }
}

// The walk of one batch, a step (or a group of steps) at a time, so that
// its chain of carries, which waits on itself from step to step, can run
// alongside the batch's other long chains (the factor product's passes and
// the settling of the product's carries).
struct Walk {
    uint32_t y[walk_limbs + 1];
    int m, w;  // y == x_j (mod 10^m), held in w limbs
    int j = 0, k;
    const int32_t *factors;
    const int *shifts;

    Walk(const Chain &c, int S, const int32_t *f, const int *s, int count) : k(count), factors(f), shifts(s) {
        m = S + guard_digits;
        w = (m + limb_digits - 1) / limb_digits;
        for (int i = 0; i < w; i++) y[i] = i < c.lx ? c.x[i] : 0;
        y[w] = 0;
    }

    bool done() const { return j >= k; }

    // The next step, up to three cutting steps whose shifts add up to at
    // most 8 at a time (walk_group).
    void step() {
        if (j >= k) return;
        uint64_t g = (uint64_t)factors[j];
        int s = shifts[j];
        uint64_t G = g * small_powers[limb_digits - s];
        if (s > 0 && G < max_group_step) {
            uint64_t steps[3] = {G};
            uint64_t H = g;
            int n = 1, T = s;
            while (n < 3 && j + n < k && shifts[j + n] > 0 && T + shifts[j + n] <= limb_digits) {
                uint64_t Gn = (uint64_t)factors[j + n] * small_powers[limb_digits - shifts[j + n]];
                if (Gn >= max_group_step) break;
                steps[n] = Gn;
                H *= (uint64_t)factors[j + n];
                T += shifts[j + n];
                n++;
            }
            m -= T;
            int w2 = (m + limb_digits - 1) / limb_digits;
            walk_group(y, w2, H * small_powers[limb_digits - T], steps, n);
            y[w2] = 0;
            w = w2;
            j += n;
            return;
        }
        j++;
        if (s == 0) {
            walk_multiply(y, w, g);
            return;
        }
        if (G >= max_pass_multiplier) {
            walk_multiply(y, w, g);
            G = small_powers[limb_digits - s];
        }
        m -= s;
        int w2 = (m + limb_digits - 1) / limb_digits;
        walk_drop_limb(y, w2, G);
        y[w2] = 0;
        w = w2;
    }
};

// Bounds around the powers of ten for the digit counts of a batch:
// above[i] >= 10^i / (1 - 10^-9) and below[i] <= 10^i / (1 + 10^-9). The
// powers are exact up to 10^22 and then rounded once per factor of ten,
// within a relative 2.5e-14 up to 10^240; times 1 +- 1.1e-9 (one more
// rounding) that leaves the bounds on the safe side.
constexpr int max_power_index = 240;
struct PowerBounds {
    double above[max_power_index + 1];
    double below[max_power_index + 1];
    constexpr PowerBounds() : above(), below() {
        double p = 1;
        for (int i = 0; i <= max_power_index; i++, p *= 10) {
            above[i] = p * (1 + 1.1e-9);
            below[i] = p * (1 - 1.1e-9);
        }
    }
};
constexpr PowerBounds power_bounds;

// x = x C (x[0 .. lx), C = c[0] + c[1] 10^8 + c[2] 10^16 < 10^24) in place;
// returns the new length. Each column takes three limb products below
// 10^16 and a carry below 3 10^8 + 1: far below 2^64.
int multiply_three_limbs(uint32_t *x, int lx, const uint64_t c[3]) {
    uint64_t carry = 0, x1 = 0, x2 = 0;  // x[i - 1], x[i - 2]
    int n = lx + 3;
    for (int i = 0; i < n; i++) {
        uint64_t xi = i < lx ? x[i] : 0;
        uint64_t t = xi * c[0] + x1 * c[1] + x2 * c[2] + carry;
        carry = t / limb_base;
        x[i] = (uint32_t)(t - carry * limb_base);
        x2 = x1;
        x1 = xi;
    }
    assert(carry == 0);
    while (n > 0 && x[n - 1] == 0) n--;
    return n;
}

// The limbs of a b (a, b < 10^12).
void product_limbs(uint64_t a, uint64_t b, uint64_t c[3]) {
    uint64_t a1 = a / limb_base, a0 = a - a1 * limb_base, b1 = b / limb_base, b0 = b - b1 * limb_base;
    uint64_t t0 = a0 * b0, t1 = a1 * b0 + a0 * b1, t2 = a1 * b1;  // below 10^16, 2 10^12, 10^8
    uint64_t q0 = t0 / limb_base;
    c[0] = t0 - q0 * limb_base;
    t1 += q0;
    uint64_t q1 = t1 / limb_base;
    c[1] = t1 - q1 * limb_base;
    c[2] = t2 + q1;
}

// acc[c] += F[r] x[c - r] for the rows r of F, four at a time, over every
// column c the rows reach: x is read at -3 .. lx + 2, where it is zero, and
// F's rows past lF are zero. acc[0 .. lx + rows + 3) must be zero on entry.
LIMB_SWEEP void accumulate_products(uint64_t *__restrict acc, const uint32_t *__restrict x, int lx,
                                    const uint32_t *__restrict F, int rows) {
    for (int r = 0; r < rows; r += 4) {
        const uint64_t f0 = F[r], f1 = F[r + 1], f2 = F[r + 2], f3 = F[r + 3];
        uint64_t *a = acc + r;
        for (int i = 0; i < lx + 3; i++) a[i] += f0 * x[i] + f1 * x[i - 1] + f2 * x[i - 2] + f3 * x[i - 3];
    }
}

// x (lx limbs) times F (lF limbs, lF <= max_factor_limbs) exactly; limbs
// q .. of the product go to out[0 ..] (out may be x), the rest only carry.
// The walk is stepped along the way.
// Returns the length written, leading zeros dropped. Every column is below
// lF 10^16 < 2^58, and a carry below 2^58 / 10^8 + 1: the sums fit 64 bits.
int multiply_by_factors(const uint32_t *x, int lx, const uint32_t *F, int lF, int q, uint32_t *out, Walk &walk) {
    const int rows = (lF + 3) / 4 * 4;
    uint64_t acc[max_limbs + max_factor_limbs + 8];
    const int columns = lx + rows + 3;
    std::memset(acc, 0, (size_t)columns * sizeof acc[0]);
    accumulate_products(acc, x, lx, F, rows);
    const int total = lx + lF;
    uint64_t carry = 0;
    for (int k = 0; k < q; k++) carry = (acc[k] + carry) / limb_base;
    int n = 0;
    for (int k = q; k < total; k++) {
        uint64_t t = acc[k] + carry;
        carry = t / limb_base;
        out[n++] = (uint32_t)(t - carry * limb_base);
        if (k % 8 == 0) walk.step();
    }
    assert(carry == 0);
    for (int k = total; k < columns; k++) assert(acc[k] == 0);
    while (n > 0 && out[n - 1] == 0) n--;
    return n;
}

// The progress of the chain's factors, counted and checked for an
// interrupt one by one as the plain loop does: progress_count, then
// `interrupted`.
struct FactorProgress {
    const char *what;
    int32_t last;
    int32_t next;  // the factor to count next
    bool stopped = false;
    void count() {
        progress_count(what, next, last);
        next++;
        if (interrupted()) stopped = true;
    }
    void count_to(int32_t end) {
        while (next < end && !stopped) count();
    }
};

// Chooses a batch from factor f on (at most `available` factors) and runs
// it, counting its factors in `progress` (between the walk's steps, whose
// chain of carries has time to spare); returns the number of factors done
// (at least one), or stops early when the count reports an interrupt.
//
// The digit counts. Write X_j = x_j 10^(S_j) and Z_j = X_(j-1) f_j / 10^(D_0)
// (D_0 the digits of x_0): x_(j-1) f_j has digits(X_(j-1) f_j) - S_(j-1)
// digits, that is D_0 + n - S_(j-1) with 10^(n-1) <= Z_j < 10^n. A cut leaves
// x_j > (x_(j-1) f_j / 10^(s_j)) (1 - 10^(1-keep)), since x_j has keep
// digits, so X_(j-1) = x_0 f_1 ... f_(j-1) theta with
// (1 - 10^(1-keep))^c <= theta <= 1 after c cuts. The estimate
// P_j = mu f_1 ... f_j in floating point (mu = x_0 / 10^(D_0) within a
// relative 1e-15, then one rounding of at most 2^-53 per factor) is thus
// within a relative 2e-15 + 2.5e-16 j + 1.1e-11 c < 10^-9 of Z_j (j, c <= 64,
// keep >= 12). So P_j >= above[n - 1] and P_j < below[n] prove
// 10^(n-1) <= Z_j < 10^n; when no n passes, the batch ends before factor j
// (a product within about 10^-9 of a power of ten). Only the product chain
// P_j is serial.
int batch_step(Chain &c, int32_t f, int available, FactorProgress &progress) {
    int32_t factors[max_batch];
    int shifts[max_batch];
    double P = leading_fraction(c);
    int k = 0, S = 0, D = c.D;
    int n = 0;  // 10^(n-1) <= Z_j < 10^n, Z_0 = mu
    const int limit = available < max_batch ? available : max_batch;
    int digits_g = 1;  // of g = f + k
    uint32_t next_power = 10;
    while (next_power <= (uint32_t)f) digits_g++, next_power *= 10;
    while (k < limit) {
        uint32_t g = (uint32_t)(f + k);
        if (g >= next_power) digits_g++, next_power *= 10;
        P *= g;
        int m = n + digits_g;  // Z_j < 10^(n + digits(g)), and m <= max_factor_power + 6
        if (P < power_bounds.above[m - 1]) m--;
        if (m < 1 || P < power_bounds.above[m - 1] || P >= power_bounds.below[m]) break;
        // F < 10^(m + 1.0001): mu >= 0.1 and theta is near 1.
        if (m > max_factor_power) break;
        int digits = c.D + m - S;
        int s = digits > c.keep ? digits - c.keep : 0;
        if (S + s > c.shift_cap) break;
        factors[k] = (int32_t)g;
        shifts[k] = s;
        S += s;
        D = digits - s;
        n = m;
        k++;
    }
    if (k == 0) {
        single_step(c, (uint32_t)f);
        progress.count_to(f + 1);
        return 1;
    }
    if (k == 1) {
        c.lx = multiply_shift(c.x, c.lx, (uint32_t)f, shifts[0]);
        c.D = D;
        c.E += S;
        assert(limbs_digit_count(c.x, c.lx) == D);
        progress.count_to(f + 1);
        return 1;
    }
    // The walk starts from x_0's low limbs, before the product replaces x;
    // with S = 0 there is nothing to walk.
    Walk walk(c, S, factors, shifts, S > 0 ? k : 0);
    // F 10^t, the factors taken in products a b of two parts below 10^12.
    const int t = (limb_digits - S % limb_digits) % limb_digits;
    uint32_t F[max_factor_limbs + 4] = {small_powers[t]};
    int lF = 1;
    for (int j = 0; j < k;) {
        uint64_t a = (uint64_t)factors[j++], b = 1;
        while (j < k && a * (uint64_t)factors[j] < max_chunk) a *= (uint64_t)factors[j++];
        while (j < k && b * (uint64_t)factors[j] < max_chunk) b *= (uint64_t)factors[j++];
        uint64_t chunk[3];
        product_limbs(a, b, chunk);
        lF = multiply_three_limbs(F, lF, chunk);
        walk.step();
    }
    assert(lF <= max_factor_limbs);
    // Q = floor(x_0 F / 10^S): the product's limbs from (S + t) / 8 on, in
    // place of x.
    const int q = (S + t) / limb_digits;
    for (int i = 0; i < 3; i++) c.x[c.lx + i] = 0;
    uint32_t *Q = c.x;
    int lq = multiply_by_factors(c.x, c.lx, F, lF, q, Q, walk);
    if (S > 0) {
        // The walk gives y = x_k mod 10^3.
        while (!walk.done()) {
            walk.step();
            if (!progress.stopped) progress.count();
        }
        const uint32_t *y = walk.y;
        assert(walk.m == guard_digits && walk.w == 1);
        const uint32_t guard = small_powers[guard_digits];
        uint32_t d = ((lq > 0 ? Q[0] : 0) % guard + guard - y[0] % guard) % guard;
        assert(d < 11u * (uint32_t)k);
        // x_k = Q - d.
        for (int i = 0; d != 0; i++) {
            assert(i < lq);
            if (Q[i] >= d) {
                Q[i] -= d;
                d = 0;
            } else {
                Q[i] = Q[i] + limb_base - d;
                d = 1;
            }
        }
        while (lq > 0 && Q[lq - 1] == 0) lq--;
    }
    c.lx = lq;
    c.D = D;
    c.E += S;
    assert(limbs_digit_count(c.x, c.lx) == D);
    progress.count_to(f + k);
    return k;
}

// The most S a batch takes at a length of keep digits. A batch's own work
// (its product and the settling of its carries) grows with the length, the
// walk with the square of S, so longer numbers take longer batches.
int shift_cap_for(int keep) {
    int cap = 50 + keep / 10;
    return cap < max_batch_shift ? cap : max_batch_shift;
}

}  // namespace

int work_multiply_factors(int32_t first, int32_t last, const char *what) {
    assert(first >= 2 && first <= last && last <= 999999);
    assert(W2.sign == sign_plus && W2.count > 0);
    if (work_digits < 12 || last == first) {  // the batches' error bound needs keep >= 12
        for (int32_t i = first; i <= last; i++) {
            progress_count(what, i, last);
            work_set_integer(0, i);
            work_copy(2, 1);
            if (!work_multiply()) return 0;
        }
        return 1;
    }
    Chain c;
    c.keep = work_digits;
    c.shift_cap = shift_cap_for(c.keep);
    c.D = W2.count;
    c.lx = limbs_from_digits(W2.digits, W2.count, c.x);
    c.E = (int64_t)W2.exponent - W2.count;
    // Every factor but the last in batches; the last one as the loop does it,
    // so that W0 and W1 end as the loop leaves them.
    FactorProgress progress{what, last, first};
    for (int32_t f = first; f < last;) {
        f += batch_step(c, f, last - f, progress);
        if (progress.stopped) return 0;
    }
    assert(c.E + c.D < 100000000);
    work_clear(2);
    limbs_to_digits(c.x, c.lx, W2.digits, c.D);
    W2.exponent = (int32_t)(c.E + c.D);
    W2.sign = sign_plus;
    W2.count = (int16_t)c.D;
    if (!work_normalize(2)) return 0;
    progress_count(what, last, last);
    work_set_integer(0, last);
    work_copy(2, 1);
    return work_multiply();
}
