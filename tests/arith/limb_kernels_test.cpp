// The limb kernels behind work_multiply and work_divide against the plain
// digit loops they replace (kept here as the reference: the grouped
// schoolbook product and the windowed long division, digit by digit).
// Seeded random operands of every length up to 1090 digits, with runs of
// nines and zeros that stress carries, borrows and the quotient estimate;
// the whole state of W0, W1 and W2 after the call must be identical,
// including the remainder left in W1 and the operand count rounded up by
// the product. More cases with NUMBRA_LONG=ON.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "arith/divide.h"
#include "arith/interrupt.h"
#include "arith/limbs.h"
#include "arith/messages.h"
#include "arith/multiply.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "platform/console.h"

namespace {

// --- the reference digit loops -------------------------------------------

int reference_multiply() {
    work_clear(2);
    if (W0.count == 0 || W1.count == 0) return 1;
    int64_t e = (int64_t)W0.exponent + W1.exponent;
    if (e <= -999999998) return 1;
    if (e > 1000000001) return fail(msg_overflow);
    W2.exponent = (int32_t)e;
    W2.sign = W0.sign == W1.sign ? sign_plus : sign_minus;
    WorkRegister &a_reg = W1.count < W0.count ? W1 : W0;
    const WorkRegister &b_reg = W1.count < W0.count ? W0 : W1;
    int a = 3 * ((a_reg.count + 2) / 3);
    a_reg.count = (int16_t)a;
    int b = b_reg.count;
    W2.count = (int16_t)(a + b);
    const int16_t *A = a_reg.digits, *B = b_reg.digits;
    int16_t *P = W2.digits;
    for (int k = a / 3 - 1; k >= 0; k--) {
        int g = 100 * A[3 * k] + 10 * A[3 * k + 1] + A[3 * k + 2];
        int t = 3 * k + b + 2;
        for (int j = b - 1; j >= 0; j--, t--) {
            P[t] = (int16_t)(P[t] + g * B[j]);
            if (P[t] >= 10000) {
                P[t] = (int16_t)(P[t] - 10000);
                P[t - 1] = (int16_t)(P[t - 1] + 1000);
            }
        }
    }
    for (int p = a + b - 1; p >= 1; p--)
        if (P[p] > 9) {
            P[p - 1] = (int16_t)(P[p - 1] + P[p] / 10);
            P[p] = (int16_t)(P[p] % 10);
        }
    return work_normalize(2);
}

int subtract_multiple(int16_t *R, const int16_t *x, int n, int q, int w, int l) {
    for (int j = 0; j < n; j++) {
        int p = w + j;
        R[p] = (int16_t)(R[p] - q * x[j]);
        while (R[p] < 0) {
            if (p <= l) return j;
            int b = (9 - R[p]) / 10;
            R[p] = (int16_t)(R[p] + 10 * b);
            R[p - 1] = (int16_t)(R[p - 1] - b);
            p--;
        }
    }
    return -1;
}

void add_back(int16_t *R, const int16_t *x, int q, int w, int j) {
    for (int i = j; i >= 0; i--) {
        int p = w + i;
        R[p] = (int16_t)(R[p] + q * x[i]);
        for (; R[p] > 9 && p > 0; p--) {
            R[p - 1] = (int16_t)(R[p - 1] + R[p] / 10);
            R[p] = (int16_t)(R[p] % 10);
        }
    }
}

int reference_divide() {
    if (W0.count == 0) return fail(msg_divide_by_zero);
    work_clear(2);
    if (W1.count == 0) return 1;
    int64_t e = (int64_t)W1.exponent - W0.exponent + 1;
    if (e < -999999998) return 1;
    if (e > 1000000001) return fail(msg_overflow);
    W2.exponent = (int32_t)e;
    W2.sign = W0.sign == W1.sign ? sign_plus : sign_minus;
    W2.count = (int16_t)(work_digits + 2);
    int16_t *R = W1.digits;
    const int16_t *x = W0.digits;
    const int n = W0.count;
    const int D = 100 * x[0] + 10 * x[1] + x[2];
    int w = 0, l = 0, last = W1.count;
    while (w <= work_digits + 1) {
        int T = 100 * R[w] + 10 * R[w + 1] + R[w + 2];
        if (l < w) T += 1000 * R[l];
        int q = T / D;
        while (q > 0) {
            int j = subtract_multiple(R, x, n, q, w, l);
            if (j < 0) break;
            add_back(R, x, q, w, j);
            q--;
        }
        W2.digits[w] = (int16_t)q;
        if (w + n > last) last = w + n;
        while (l < last && R[l] == 0) l++;
        if (l >= last) break;
        w = l > w ? l : w + 1;
    }
    return work_normalize(2);
}

// --- operands ------------------------------------------------------------

// A digit string of length n with a non-zero first digit, drawn in one of
// several shapes: uniform, nines with a few other digits, zeros with a few
// non-zero digits, all nines, a one followed by zeros and a last one.
std::string random_digits(std::mt19937_64 &rng, int n) {
    std::string s(n, '0');
    int shape = (int)(rng() % 6);
    for (int i = 0; i < n; i++) {
        int d;
        switch (shape) {
            case 1: d = rng() % 8 ? 9 : (int)(rng() % 10); break;
            case 2: d = rng() % 8 ? 0 : (int)(rng() % 10); break;
            case 3: d = 9; break;
            case 4: d = (i == 0 || i == n - 1) ? 1 : 0; break;
            default: d = (int)(rng() % 10); break;
        }
        s[i] = (char)('0' + d);
    }
    if (s[0] == '0') s[0] = (char)('1' + rng() % 9);
    return s;
}

int random_length(std::mt19937_64 &rng, int limit) {
    // Lengths spread over small and large: uniform on a log scale.
    double f = std::uniform_real_distribution<double>(0.0, std::log((double)limit))(rng);
    int n = (int)std::exp(f);
    return n < 1 ? 1 : n > limit ? limit : n;
}

void fill(WorkRegister &w, const std::string &digits, int32_t exponent, int16_t sign) {
    std::memset(&w, 0, sizeof w);
    w.exponent = exponent;
    w.sign = sign;
    w.count = (int16_t)digits.size();
    for (size_t i = 0; i < digits.size(); i++) w.digits[i] = (int16_t)(digits[i] - '0');
}

struct State {
    WorkRegister w0, w1, w2;
    int result;
    std::string printed;
};

State run(int (*routine)(), const WorkRegister &x, const WorkRegister &y, std::string &sink) {
    W0 = x;
    W1 = y;
    std::memset(&W2, 0x5a, sizeof W2);  // stale contents the routine must clear
    W2.count = 0;
    sink.clear();
    State s;
    s.result = routine();
    s.w0 = W0, s.w1 = W1, s.w2 = W2;
    s.printed = sink;
    return s;
}

bool same(const WorkRegister &a, const WorkRegister &b) {
    return a.exponent == b.exponent && a.sign == b.sign && a.count == b.count &&
           std::memcmp(a.digits, b.digits, sizeof a.digits) == 0;
}

std::string describe(const WorkRegister &w) {
    std::string s = std::to_string(w.exponent) + " " + (char)w.sign + " " + std::to_string(w.count) + " ";
    for (int i = 0; i < w.count && i < 80; i++) s += (char)('0' + w.digits[i]);
    return s;
}

void compare_kernels(uint64_t seed, int cases) {
    std::string sink;
    console_capture(&sink);
    std::mt19937_64 rng(seed);
    const int16_t precisions[] = {3, 18, 40, 100, 300, 1075};
    int mismatches = 0;
    for (int c = 0; c < cases && mismatches < 5; c++) {
        int16_t p = rng() % 4 ? precisions[rng() % 6] : (int16_t)(3 + rng() % 1073);
        set_precision(p);
        // Operands up to the longest a work register takes: work_digits, or
        // up to 1075 digits loaded from records written at a higher precision.
        int limit = rng() % 4 ? work_digits : (work_digits > 1075 ? work_digits : 1075);
        WorkRegister x, y;
        int nx = random_length(rng, limit), ny = random_length(rng, limit);
        std::string dx = random_digits(rng, nx), dy = random_digits(rng, ny);
        if (rng() % 5 == 0) dx = dy.substr(0, nx < ny ? nx : ny);  // near-equal operands
        int32_t ex = (int32_t)(rng() % 41) - 20, ey = (int32_t)(rng() % 41) - 20;
        fill(x, dx, ex, rng() % 2 ? sign_plus : sign_minus);
        fill(y, dy, ey, rng() % 2 ? sign_plus : sign_minus);
        for (int op = 0; op < 2; op++) {
            State want = run(op == 0 ? reference_multiply : reference_divide, x, y, sink);
            State got = run(op == 0 ? work_multiply : work_divide, x, y, sink);
            bool ok = want.result == got.result && want.printed == got.printed && same(want.w0, got.w0) &&
                      same(want.w1, got.w1) && same(want.w2, got.w2);
            if (!ok) {
                mismatches++;
                ADD_FAILURE() << (op == 0 ? "multiply" : "divide") << " seed " << seed << " case " << c
                              << " precision " << p << "\n x " << describe(x) << "\n y " << describe(y)
                              << "\n want W2 " << describe(want.w2) << "\n got  W2 " << describe(got.w2)
                              << "\n W1 same " << same(want.w1, got.w1) << ", W0 same " << same(want.w0, got.w0);
            }
        }
    }
    set_precision(18);
    console_capture(nullptr);
}

TEST(LimbKernels, MatchDigitLoops) {
    const uint64_t seed = 20261222;
    std::cout << "limb kernels against the digit loops: seed " << seed << "\n";
    compare_kernels(seed, 1500);
}

TEST(LimbKernels, MatchDigitLoopsLong) {
    const char *on = std::getenv("NUMBRA_LONG");
    if (!on || std::string(on) != "ON") GTEST_SKIP() << "set NUMBRA_LONG=ON (cmake -DNUMBRA_LONG_TESTS=ON)";
    const uint64_t seed = 7727;
    std::cout << "limb kernels against the digit loops: seed " << seed << "\n";
    compare_kernels(seed, 30000);
}

// Products just below or above a power of ten, x times the truncated 1/x or
// times 1/x plus one unit in its last place, where the digits past the
// kept ones are long runs of nines or zeros: the short product must see
// that its neglected columns could carry into the kept digits.
TEST(LimbKernels, ProductsNearPowersOfTen) {
    std::string sink;
    console_capture(&sink);
    std::mt19937_64 rng(99);
    int mismatches = 0;
    for (int c = 0; c < 400 && mismatches < 5; c++) {
        const int16_t precisions[] = {18, 40, 100, 300, 700, 1075};
        set_precision(precisions[c % 6]);
        WorkRegister x, one;
        fill(x, random_digits(rng, work_digits - (int)(rng() % 3)), 1, sign_plus);
        fill(one, "1", 1, sign_plus);
        State inverse = run(reference_divide, x, one, sink);  // W2 = 1 / x, truncated
        WorkRegister y = inverse.w2;
        if (c % 2) {  // one unit more in the last place: the product just above 1
            for (int p = y.count - 1; p >= 0; p--) {
                if (++y.digits[p] <= 9) break;
                y.digits[p] = 0;
            }
        }
        if (c % 5 == 4) {  // (10^n - 1)(10^n + 1) = 10^2n - 1: nines all the way down
            int n = work_digits / 2 + (int)(rng() % (work_digits / 2 + 1));
            std::string ones(n + 1, '0');
            ones[0] = ones[n] = '1';
            fill(x, std::string(n, '9'), 1, sign_plus);
            fill(y, ones, 1, sign_plus);
        }
        State want = run(reference_multiply, x, y, sink);
        State got = run(work_multiply, x, y, sink);
        if (!(same(want.w0, got.w0) && same(want.w1, got.w1) && same(want.w2, got.w2))) {
            mismatches++;
            ADD_FAILURE() << "case " << c << " precision " << precision << "\n x " << describe(x) << "\n want "
                          << describe(want.w2) << "\n got  " << describe(got.w2);
        }
    }
    set_precision(18);
    console_capture(nullptr);
}

// The digits of k^m, most significant first.
std::string power_digits(int k, int m) {
    std::string d = "1";
    for (int i = 0; i < m; i++) {
        int carry = 0;
        for (int p = (int)d.size() - 1; p >= 0; p--) {
            int v = (d[p] - '0') * k + carry;
            d[p] = (char)('0' + v % 10);
            carry = v / 10;
        }
        while (carry) d.insert(d.begin(), (char)('0' + carry % 10)), carry /= 10;
    }
    return d;
}

// 5^m x 2^m = 10^m exactly, and 5^m x (2^m - 1) just below it: every digit
// past the kept ones is zero (or nine), so any neglected column carries into
// the kept digits or changes the digit count.
TEST(LimbKernels, ExactPowersOfTen) {
    std::string sink;
    console_capture(&sink);
    int mismatches = 0;
    for (int16_t p : {300, 1075}) {
        set_precision(p);
        for (int m = p / 2; m < 3 * p / 2 && mismatches < 5; m += 7) {
            std::string five = power_digits(5, m), two = power_digits(2, m);
            if ((int)five.size() > work_digits) break;
            for (int variant = 0; variant < 2; variant++) {
                std::string t = two;
                if (variant) t[t.size() - 1] = (char)(t.back() - 1);  // 2^m ends in 2, 4, 6 or 8
                WorkRegister x, y;
                fill(x, five, 1, sign_plus);
                fill(y, t, 1, sign_plus);
                State want = run(reference_multiply, x, y, sink);
                State got = run(work_multiply, x, y, sink);
                if (!(same(want.w0, got.w0) && same(want.w1, got.w1) && same(want.w2, got.w2))) {
                    mismatches++;
                    ADD_FAILURE() << "5^" << m << " x 2^" << m << (variant ? " - 1" : "") << " at precision " << p
                                  << "\n want " << describe(want.w2) << "\n got  " << describe(got.w2);
                }
            }
        }
    }
    set_precision(18);
    console_capture(nullptr);
}

// Divisors whose quotient estimates sit on the edge: x = 10^k - 1 and
// x = 10^k + 1 patterns against dividends of nines, at every limb offset.
TEST(LimbKernels, EstimateEdges) {
    std::string sink;
    console_capture(&sink);
    set_precision(300);
    int mismatches = 0;
    for (int nx = 1; nx <= 40 && mismatches < 5; nx++)
        for (int shape = 0; shape < 4; shape++) {
            std::string dx(nx, shape == 0 ? '9' : '0');
            if (shape == 1) dx[0] = '1', dx[nx - 1] = '1';
            if (shape == 2) dx[0] = '1';
            if (shape == 3) dx = std::string(nx, '9'), dx[nx - 1] = '8';
            std::string dy(work_digits, '9');
            WorkRegister x, y;
            fill(x, dx, 1, sign_plus);
            fill(y, dy, 1, sign_plus);
            for (int op = 0; op < 2; op++) {
                State want = run(op == 0 ? reference_multiply : reference_divide, x, y, sink);
                State got = run(op == 0 ? work_multiply : work_divide, x, y, sink);
                if (!(same(want.w1, got.w1) && same(want.w2, got.w2) && same(want.w0, got.w0))) {
                    mismatches++;
                    ADD_FAILURE() << "op " << op << " divisor " << dx;
                }
            }
        }
    set_precision(18);
    console_capture(nullptr);
}

}  // namespace
