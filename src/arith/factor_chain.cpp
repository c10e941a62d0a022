#include "arith/factor_chain.h"

#include <cassert>
#include <cstring>

#include "arith/limbs.h"
#include "arith/multiply.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "platform/interrupt.h"
#include "platform/progress.h"

// The chain on integers. W2 is x_0 10^E with x_0 the integer of its digits;
// factor j (f_j) turns x_{j-1} into
//     x_j = floor(x_{j-1} f_j / 10^(s_j)),  s_j = max(0, digits(x_{j-1} f_j) - keep),
// keep = work_digits: the first keep significant digits of the exact product,
// which is what work_multiply keeps (the value x_j 10^(E + s_1 + ... + s_j)
// does not depend on how many trailing zeros x carries).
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
// far below 10^8. The last eight digits of x_k follow from the last S + 8 of
// x_0 alone: x_j mod 10^(M - S_j) (M = S + 8) is
// floor(((x_{j-1} mod 10^(M - S_(j-1))) f_j mod 10^(M - S_(j-1))) / 10^(s_j)),
// a short walk on numbers of at most M + 6 digits. Knowing
// y = x_k mod 10^8, d = (Q - y) mod 10^8, and x_k = Q - d exactly.
//
// The shifts s_j come from the digit count of x_{j-1} f_j, read off a
// floating-point estimate of the leading digits carried through the batch
// with a bound on its relative error; a factor whose product lies too near a
// power of ten to tell goes alone, with its exact product's digits counted.

namespace {

constexpr int guard_digits = limb_digits;  // the low digits of x_k that the walk gives
constexpr int max_batch = 64;              // k: d < 641, far below 10^8
constexpr int max_batch_shift = 80;        // S
constexpr int walk_limbs = (max_batch_shift + guard_digits + limb_digits - 1) / limb_digits;
constexpr int max_factor_limbs = 16;  // F < 10^128

constexpr uint32_t power10(int k) {
    uint32_t p = 1;
    for (int i = 0; i < k; i++) p *= 10;
    return p;
}

// 10^-1 .. 10^7 as doubles (exact but for 10^-1), 10^k at index k + 1.
constexpr double rounded_powers[9] = {0.1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
inline double pow10_rounded(int k) { return rounded_powers[k + 1]; }
constexpr uint32_t small_powers[9] = {power10(0), power10(1), power10(2), power10(3), power10(4),
                                      power10(5), power10(6), power10(7), power10(8)};

struct Chain {
    uint32_t x[max_limbs + 2];
    int lx;     // limbs of x
    int D;      // digits of x
    int64_t E;  // the value is x 10^E
    int keep;
};

// out = floor(p / 10^(8 q + r)) for limbs p[0 .. lp); returns its length.
template <int r>
int shift_right(const uint32_t *p, int lp, int q, uint32_t *out) {
    constexpr uint32_t low = power10(r), high = power10(limb_digits - r);
    int n = lp - q;
    for (int i = 0; i < n; i++) {
        uint32_t next = i + q + 1 < lp ? p[i + q + 1] : 0;
        out[i] = p[i + q] / low + (next % low) * high;
    }
    while (n > 0 && out[n - 1] == 0) n--;
    return n;
}

int shift_right_digits(const uint32_t *p, int lp, int s, uint32_t *out) {
    int q = s / limb_digits;
    switch (s % limb_digits) {
    case 0: return shift_right<0>(p, lp, q, out);
    case 1: return shift_right<1>(p, lp, q, out);
    case 2: return shift_right<2>(p, lp, q, out);
    case 3: return shift_right<3>(p, lp, q, out);
    case 4: return shift_right<4>(p, lp, q, out);
    case 5: return shift_right<5>(p, lp, q, out);
    case 6: return shift_right<6>(p, lp, q, out);
    default: return shift_right<7>(p, lp, q, out);
    }
}

// x f exactly into p (at most lx + 2 limbs; p may be x); f < 10^11, so
// that x_i f + carry < 10^19 fits 64 bits.
int multiply_small(const uint32_t *x, int lx, uint64_t f, uint32_t *p) {
    uint64_t carry = 0;
    for (int i = 0; i < lx; i++) {
        uint64_t t = (uint64_t)x[i] * f + carry;
        carry = t / limb_base;
        p[i] = (uint32_t)(t - carry * limb_base);
    }
    int n = lx;
    for (; carry != 0; n++) {
        uint64_t next = carry / limb_base;
        p[n] = (uint32_t)(carry - next * limb_base);
        carry = next;
    }
    return n;
}

// One factor with its exact product's digits counted.
void single_step(Chain &c, uint32_t f) {
    uint32_t p[max_limbs + 2];
    int lp = multiply_small(c.x, c.lx, f, p);
    int digits = limbs_digit_count(p, lp);
    int s = digits > c.keep ? digits - c.keep : 0;
    c.lx = shift_right_digits(p, lp, s, c.x);
    c.D = digits - s;
    c.E += s;
}

// x / 10^D, the leading digits as a fraction in [0.1, 1), from the top three
// limbs: within a relative 1e-15.
double leading_fraction(const Chain &c) {
    double v = 0;
    int from = c.lx - 3 > 0 ? c.lx - 3 : 0;
    for (int i = c.lx - 1; i >= from; i--) v = v * limb_base + c.x[i];
    int digits = c.D - limb_digits * from;
    double scale = 1;
    for (int i = 0; i < digits; i++) scale *= 10;
    return v / scale;
}

// y = y mod 10^m on limbs; returns its length.
int keep_low_digits(uint32_t *y, int ly, int m) {
    int n = (m + limb_digits - 1) / limb_digits;
    if (ly > n) ly = n;
    if (ly == n && m % limb_digits != 0) y[n - 1] %= small_powers[m % limb_digits];
    while (ly > 0 && y[ly - 1] == 0) ly--;
    return ly;
}

// Chooses a batch from factor f on (at most `available` factors) and runs
// it; returns the number of factors done (at least one).
int batch_step(Chain &c, int32_t f, int available) {
    int32_t factors[max_batch];
    int shifts[max_batch];
    double magnitude = 1;  // F, rounded: the batch stops well before F could need more than max_factor_limbs
    double mu = leading_fraction(c);
    double rho = 1e-15;  // relative error bound of mu
    int k = 0, S = 0, D = c.D;
    while (k < max_batch && k < available) {
        uint32_t g = (uint32_t)(f + k);
        double z = mu * g;  // x_{j-1} g / 10^D
        int e = 0;          // x_{j-1} g has D + e digits: 10^(e-1) <= z < 10^e
        while (e < 7 && z >= pow10_rounded(e)) e++;
        double margin = 2 * rho + 1e-15;
        if (z * (1 - margin) < pow10_rounded(e - 1) || z * (1 + margin) >= pow10_rounded(e)) break;
        int digits = D + e;
        int s = digits > c.keep ? digits - c.keep : 0;
        if (S + s > max_batch_shift) break;
        if (magnitude * g > 1e126) break;  // F stays below 10^(8 max_factor_limbs)
        magnitude *= g;
        factors[k] = (int32_t)g;
        shifts[k] = s;
        S += s;
        D = digits - s;
        mu = z / pow10_rounded(e);
        rho += 4e-16 + (s > 0 ? 1e-11 : 0.0);  // a cut loses below 10^(1 - keep) <= 1e-11 of the value
        k++;
    }
    if (k <= 1) {
        single_step(c, (uint32_t)f);
        return 1;
    }
    // F, the factors taken a few at a time (products below 10^11, within
    // what multiply_small takes).
    uint32_t F[max_factor_limbs + 2] = {1};
    int lF = 1;
    for (int j = 0; j < k;) {
        uint64_t chunk = (uint64_t)factors[j++];
        while (j < k && chunk * (uint64_t)factors[j] < 100000000000ull) chunk *= (uint64_t)factors[j++];
        lF = multiply_small(F, lF, chunk, F);
    }
    assert(lF <= max_factor_limbs);
    // Q = floor(x_0 F / 10^S).
    uint32_t p[max_limbs + max_factor_limbs + 2], Q[max_limbs + max_factor_limbs + 2];
    limbs_multiply(c.x, c.lx, F, lF, p);
    int lq = shift_right_digits(p, c.lx + lF, S, Q);
    if (S > 0) {
        // The walk on the last M = S + 8 digits gives y = x_k mod 10^8.
        const int M = S + guard_digits;
        uint32_t y[walk_limbs + 2];
        int ly = (M + limb_digits - 1) / limb_digits;
        for (int i = 0; i < ly; i++) y[i] = i < c.lx ? c.x[i] : 0;
        ly = keep_low_digits(y, ly, M);
        int done = 0;
        for (int j = 0; j < k; j++) {
            ly = multiply_small(y, ly, (uint32_t)factors[j], y);
            ly = keep_low_digits(y, ly, M - done);
            ly = shift_right_digits(y, ly, shifts[j], y);
            done += shifts[j];
        }
        assert(done == S && ly <= 1);
        uint32_t low = ly > 0 ? y[0] : 0;
        uint32_t d = (uint32_t)(((uint64_t)(lq > 0 ? Q[0] : 0) + limb_base - low) % limb_base);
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
    std::memcpy(c.x, Q, (size_t)lq * sizeof Q[0]);
    c.lx = lq;
    c.D = D;
    c.E += S;
    assert(limbs_digit_count(c.x, c.lx) == D);
    return k;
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
    c.D = W2.count;
    c.lx = limbs_from_digits(W2.digits, W2.count, c.x);
    c.E = (int64_t)W2.exponent - W2.count;
    // Every factor but the last in batches; the last one as the loop does it,
    // so that W0 and W1 end as the loop leaves them.
    for (int32_t f = first; f < last;) {
        int n = batch_step(c, f, last - f);
        for (int i = 0; i < n; i++) {
            progress_count(what, f + i, last);
            if (interrupted()) return 0;
        }
        f += n;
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
