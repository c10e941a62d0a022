// The limb kernels behind work_multiply and work_divide, and the one-pass
// carries of work_add and work_subtract, against the plain digit loops they
// replace (kept here as the reference: the grouped schoolbook product, the
// windowed long division digit by digit, carries settled as they arise).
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
#include <vector>

#include "arith/add_subtract.h"
#include "arith/divide.h"
#include "arith/limbs.h"
#include "arith/multiply.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "platform/interrupt.h"
#include "platform/messages.h"
#include "support/number_forms.h"
#include "support/scoped_settings.h"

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

// The digit loops of addition and subtraction, settling each carry and
// borrow as it arises.
int reference_subtract();

// Adds the digits of `small` into W2 at offset `at` (W2 position at + i gets
// digit i), settling each carry leftward as it arises.
void reference_add_digits_at(const WorkRegister &small, int at) {
    int16_t *t = W2.digits + at;
    for (int i = 0; i < small.count; i++) {
        t[i] = (int16_t)(t[i] + small.digits[i]);
        for (int p = at + i; W2.digits[p] > 9; p--) {
            W2.digits[p] = (int16_t)(W2.digits[p] - 10);
            W2.digits[p - 1]++;
        }
    }
}

// Subtracts the digits of `small` from W2 at offset `at`, least significant
// first, settling each borrow leftward. W2 must hold the larger magnitude.
void reference_subtract_digits_at(const WorkRegister &small, int at) {
    for (int i = small.count - 1; i >= 0; i--) {
        int p = at + i;
        W2.digits[p] = (int16_t)(W2.digits[p] - small.digits[i]);
        for (; W2.digits[p] < 0; p--) {
            assert(p > 0);
            W2.digits[p] = (int16_t)(W2.digits[p] + 10);
            W2.digits[p - 1]--;
        }
    }
}

int reference_add() {
    if (W0.count == 0) {
        work_copy(1, 2);
        return 1;
    }
    if (W1.count == 0) {
        work_copy(0, 2);
        return 1;
    }
    if (W0.sign != W1.sign) {
        W0.sign = flip_sign(W0.sign);
        return reference_subtract();
    }
    bool y_bigger = W1.exponent >= W0.exponent;
    const WorkRegister &big = y_bigger ? W1 : W0;
    const WorkRegister &small = y_bigger ? W0 : W1;
    int64_t d = (int64_t)big.exponent - small.exponent;
    if (d > work_digits) {
        work_copy(y_bigger ? 1 : 0, 2);
        return 1;
    }
    work_clear(2);
    for (int i = 0; i < big.count; i++) W2.digits[1 + i] = big.digits[i];
    W2.exponent = wrap_add(big.exponent, 1);
    W2.sign = big.sign;
    int span = small.count + (int)d;
    W2.count = (int16_t)((big.count > span ? big.count : span) + 1);
    reference_add_digits_at(small, 1 + (int)d);
    return work_normalize(2);
}

// Compares the magnitudes' digit strings of two numbers with equal exponents:
// >0 when a is larger, <0 when b is, 0 when equal.
int reference_compare_digits(const WorkRegister &a, const WorkRegister &b) {
    int n = a.count > b.count ? a.count : b.count;
    for (int i = 0; i < n; i++)
        if (a.digits[i] != b.digits[i]) return a.digits[i] - b.digits[i];
    return 0;
}

int reference_subtract() {
    if (W0.count == 0) {
        work_copy(1, 2);
        return 1;
    }
    if (W1.count == 0) {
        work_copy(0, 2);
        W2.sign = flip_sign(W2.sign);
        return 1;
    }
    if (W0.sign != W1.sign) {
        W0.sign = flip_sign(W0.sign);
        return reference_add();
    }
    bool x_bigger;
    if (W0.exponent != W1.exponent) {
        x_bigger = W0.exponent > W1.exponent;
    } else {
        int c = reference_compare_digits(W0, W1);
        if (c == 0) {
            work_clear(2);
            return 1;
        }
        x_bigger = c > 0;
    }
    if (x_bigger) W0.sign = flip_sign(W0.sign);
    const WorkRegister &big = x_bigger ? W0 : W1;
    const WorkRegister &small = x_bigger ? W1 : W0;
    work_copy(x_bigger ? 0 : 1, 2);  // the result's sign is now W0's or W1's sign as chosen
    int64_t d = (int64_t)big.exponent - small.exponent;
    if (d > work_digits) return 1;
    int span = small.count + (int)d;
    if (span > W2.count) W2.count = (int16_t)span;
    reference_subtract_digits_at(small, (int)d);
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
    CapturedOutput sink;
    PrecisionGuard kept;
    std::mt19937_64 rng(seed);
    // A number longer than work_digits exists only after a higher precision
    // was in force, and clears reach as far as that precision's registers:
    // start the session at the highest precision, as such a run must have.
    set_precision(1075);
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
        x = make_register(dx, ex, rng() % 2 ? sign_plus : sign_minus);
        y = make_register(dy, ey, rng() % 2 ? sign_plus : sign_minus);
        if (rng() % 3 == 0) x.exponent = y.exponent + (int32_t)(rng() % 7) - 3;  // overlapping digits
        if (rng() % 4 == 0) x.sign = y.sign;
        static int (*const references[])() = {reference_multiply, reference_divide, reference_add, reference_subtract};
        static int (*const kernels[])() = {work_multiply, work_divide, work_add, work_subtract};
        static const char *const names[] = {"multiply", "divide", "add", "subtract"};
        // Long operands with equal exponents can make the digit loop's
        // subtraction run below zero; LongOperands covers them.
        bool wraps = (x.count > work_digits || y.count > work_digits) && x.exponent == y.exponent;
        for (int op = 0; op < 4; op++) {
            if (op >= 2 && wraps) continue;
            State want = run(references[op], x, y, sink.text);
            State got = run(kernels[op], x, y, sink.text);
            bool ok = want.result == got.result && want.printed == got.printed && same(want.w0, got.w0) &&
                      same(want.w1, got.w1) && same(want.w2, got.w2);
            if (!ok) {
                mismatches++;
                ADD_FAILURE() << names[op] << " seed " << seed << " case " << c << " precision " << p << "\n x "
                              << describe(x) << "\n y " << describe(y) << "\n want W2 " << describe(want.w2)
                              << "\n got  W2 " << describe(got.w2) << "\n W1 same " << same(want.w1, got.w1)
                              << ", W0 same " << same(want.w0, got.w0);
            }
        }
    }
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
    CapturedOutput sink;
    PrecisionGuard kept;
    std::mt19937_64 rng(99);
    int mismatches = 0;
    for (int c = 0; c < 400 && mismatches < 5; c++) {
        const int16_t precisions[] = {18, 40, 100, 300, 700, 1075};
        set_precision(precisions[c % 6]);
        WorkRegister x = make_register(random_digits(rng, work_digits - (int)(rng() % 3)), 1, sign_plus);
        WorkRegister one = make_register("1", 1, sign_plus);
        State inverse = run(reference_divide, x, one, sink.text);  // W2 = 1 / x, truncated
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
            x = make_register(std::string(n, '9'), 1, sign_plus);
            y = make_register(ones, 1, sign_plus);
        }
        State want = run(reference_multiply, x, y, sink.text);
        State got = run(work_multiply, x, y, sink.text);
        if (!(same(want.w0, got.w0) && same(want.w1, got.w1) && same(want.w2, got.w2))) {
            mismatches++;
            ADD_FAILURE() << "case " << c << " precision " << precision << "\n x " << describe(x) << "\n want "
                          << describe(want.w2) << "\n got  " << describe(got.w2);
        }
    }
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
    CapturedOutput sink;
    PrecisionGuard kept;
    int mismatches = 0;
    for (int16_t p : {300, 1075}) {
        set_precision(p);
        for (int m = p / 2; m < 3 * p / 2 && mismatches < 5; m += 7) {
            std::string five = power_digits(5, m), two = power_digits(2, m);
            if ((int)five.size() > work_digits) break;
            for (int variant = 0; variant < 2; variant++) {
                std::string t = two;
                if (variant) t[t.size() - 1] = (char)(t.back() - 1);  // 2^m ends in 2, 4, 6 or 8
                WorkRegister x = make_register(five, 1, sign_plus);
                WorkRegister y = make_register(t, 1, sign_plus);
                State want = run(reference_multiply, x, y, sink.text);
                State got = run(work_multiply, x, y, sink.text);
                if (!(same(want.w0, got.w0) && same(want.w1, got.w1) && same(want.w2, got.w2))) {
                    mismatches++;
                    ADD_FAILURE() << "5^" << m << " x 2^" << m << (variant ? " - 1" : "") << " at precision " << p
                                  << "\n want " << describe(want.w2) << "\n got  " << describe(got.w2);
                }
            }
        }
    }
}

// Divisors whose quotient estimates sit on the edge: x = 10^k - 1 and
// x = 10^k + 1 patterns against dividends of nines, at every limb offset.
TEST(LimbKernels, EstimateEdges) {
    CapturedOutput sink;
    PrecisionGuard at(300);
    int mismatches = 0;
    for (int nx = 1; nx <= 40 && mismatches < 5; nx++)
        for (int shape = 0; shape < 4; shape++) {
            std::string dx(nx, shape == 0 ? '9' : '0');
            if (shape == 1) dx[0] = '1', dx[nx - 1] = '1';
            if (shape == 2) dx[0] = '1';
            if (shape == 3) dx = std::string(nx, '9'), dx[nx - 1] = '8';
            std::string dy(work_digits, '9');
            WorkRegister x = make_register(dx, 1, sign_plus);
            WorkRegister y = make_register(dy, 1, sign_plus);
            for (int op = 0; op < 2; op++) {
                State want = run(op == 0 ? reference_multiply : reference_divide, x, y, sink.text);
                State got = run(op == 0 ? work_multiply : work_divide, x, y, sink.text);
                if (!(same(want.w1, got.w1) && same(want.w2, got.w2) && same(want.w0, got.w0))) {
                    mismatches++;
                    ADD_FAILURE() << "op " << op << " divisor " << dx;
                }
            }
        }
}

}  // namespace

namespace {

// u == q v + r with 0 <= r < v, checked with plain base-10^8 schoolbook
// arithmetic of its own.
bool is_floor_division(const std::vector<uint32_t> &u, const std::vector<uint32_t> &v, const std::vector<uint32_t> &q,
                       const std::vector<uint32_t> &r) {
    const uint64_t base = limb_base;
    std::vector<uint64_t> acc(u.size() + v.size() + 2, 0);
    for (size_t i = 0; i < q.size(); i++) {
        uint64_t carry = 0;
        for (size_t j = 0; j < v.size(); j++) {
            uint64_t t = acc[i + j] + (uint64_t)q[i] * v[j] + carry;
            acc[i + j] = t % base, carry = t / base;
        }
        for (size_t k = i + v.size(); carry != 0; k++) {
            uint64_t t = acc[k] + carry;
            acc[k] = t % base, carry = t / base;
        }
    }
    uint64_t carry = 0;
    for (size_t k = 0; k < acc.size(); k++) {
        uint64_t t = acc[k] + (k < r.size() ? r[k] : 0) + carry;
        acc[k] = t % base, carry = t / base;
    }
    for (size_t k = 0; k < acc.size(); k++)
        if (acc[k] != (k < u.size() ? u[k] : 0)) return false;
    for (size_t k = v.size(); k-- > 0;)
        if (r[k] != v[k]) return r[k] < v[k];
    return false;  // r == v
}

}  // namespace

// The division kernel on its own, for every divisor length up to max_limbs
// (longer than any work register's number needs; one limb included, short
// division, two limbs a step where the machine allows) and dividends up to
// twice that: seeded random limbs and the shapes that put the quotient estimate
// on its edge (a top limb of 1, which makes the estimate's denominator as
// small as it gets, runs of 99999999 and of zeros). In debug builds the
// kernel asserts its proven bounds: each estimate within
// (-10^8 / 2 - 3001, 10^8 + 1), one final correction at most.
TEST(LimbKernels, DivisionKernelForEveryDivisorLength) {
    std::mt19937_64 rng(314159);
    auto limb = [&](int shape, bool top) -> uint32_t {
        switch (shape) {
        case 0: return (uint32_t)(rng() % limb_base);
        case 1: return top ? 1 : (rng() % 4 ? 0 : (uint32_t)(rng() % limb_base));
        case 2: return rng() % 8 ? limb_base - 1 : (uint32_t)(rng() % limb_base);
        default: return top ? 1 : limb_base - 1;
        }
    };
    int failures = 0;
    for (int c = 0; c < 3000 && failures < 5; c++) {
        int lv = c < 2 * max_limbs ? 1 + c % max_limbs : c % 5 == 0 ? 1 : 1 + (int)(rng() % max_limbs);
        int lu = lv + (int)(rng() % (2 * max_limbs - lv + 1));
        int sv = (int)(rng() % 4), su = (int)(rng() % 4);
        std::vector<uint32_t> v(lv), u(lu);
        for (int i = 0; i < lv; i++) v[i] = limb(sv, i == lv - 1);
        if (v[lv - 1] == 0) v[lv - 1] = 1;
        for (int i = 0; i < lu; i++) u[i] = limb(su == 1 ? 2 : su, false);
        if (rng() % 4 == 0)  // a dividend that starts with the divisor: quotient limbs near 1 and 10^8 - 1
            for (int i = 0; i < lv; i++) u[lu - lv + i] = v[i];
        std::vector<uint32_t> w = u, q(lu - lv + 1);
        limbs_divide(w.data(), lu, v.data(), lv, q.data());
        std::vector<uint32_t> r(w.begin(), w.begin() + lv);
        bool high_zero = true;
        for (int i = lv; i < lu; i++) high_zero = high_zero && w[i] == 0;
        if (!high_zero || !is_floor_division(u, v, q, r)) {
            failures++;
            ADD_FAILURE() << "case " << c << ": lu " << lu << " lv " << lv << " shapes " << su << " " << sv;
        }
    }
}

// The square against the general product, for every length up to max_limbs:
// seeded random limbs, all 99999999 (the largest columns), and runs of zeros.
TEST(LimbKernels, SquareMatchesTheProduct) {
    std::mt19937_64 rng(17320508);
    int failures = 0;
    for (int c = 0; c < 3 * max_limbs && failures < 5; c++) {
        const int lx = 1 + c % max_limbs, shape = c / max_limbs;
        std::vector<uint32_t> x(lx);
        for (uint32_t &limb : x)
            limb = shape == 1 ? limb_base - 1 : shape == 2 && rng() % 2 ? 0 : (uint32_t)(rng() % limb_base);
        std::vector<uint32_t> want(2 * lx), got(2 * lx);
        limbs_multiply(x.data(), lx, x.data(), lx, want.data());
        limbs_square(x.data(), lx, got.data());
        if (got != want) {
            failures++;
            ADD_FAILURE() << "length " << lx << " shape " << shape;
        }
    }
}

// u = q v + r built from chosen quotient limbs (0, 1, 99999999 and random
// ones, so that quotient limbs sit on the limb boundaries) and remainders 0,
// 1 and v - 1, for divisor lengths up to max_limbs and quotients of one limb
// to past a block of four: the kernel must give back q and r exactly.
TEST(LimbKernels, DivisionGivesBackChosenQuotientsAndRemainders) {
    std::mt19937_64 rng(271828);
    const uint64_t base = limb_base;
    int failures = 0;
    for (int c = 0; c < 1200 && failures < 5; c++) {
        const int lv = c < max_limbs ? 1 + c : 1 + (int)(rng() % max_limbs);
        const int lq = 1 + (int)(rng() % (c % 3 == 0 ? 9 : (unsigned)(2 * max_limbs - lv)));
        const int shape = (int)(rng() % 4);
        std::vector<uint32_t> v(lv), q(lq), r(lv, 0);
        for (uint32_t &limb : v) limb = shape == 1 ? limb_base - 1 : (uint32_t)(rng() % limb_base);
        if (shape == 2) v.assign(lv, 0), v[lv - 1] = 1;
        if (v[lv - 1] == 0) v[lv - 1] = 1;
        for (uint32_t &limb : q) {
            static const uint32_t edges[] = {0, 1, limb_base - 1};
            limb = rng() % 2 ? edges[rng() % 3] : (uint32_t)(rng() % limb_base);
        }
        const int rest = (int)(rng() % 3);  // r = 0, 1 or v - 1
        if (rest == 1) r[0] = 1;
        if (rest == 2) {
            r = v;
            for (int i = 0; i < lv; i++) {
                if (r[i] > 0) {
                    r[i]--;
                    break;
                }
                r[i] = limb_base - 1;
            }
        }
        if (rest == 1 && lv == 1 && v[0] == 1) r[0] = 0;
        // u = q v + r, by plain schoolbook arithmetic.
        std::vector<uint64_t> acc(lq + lv + 1, 0);
        for (int i = 0; i < lv; i++) acc[i] = r[i];
        for (int i = 0; i < lq; i++) {
            uint64_t carry = 0;
            for (int k = 0; k < lv; k++) {
                uint64_t t = acc[i + k] + (uint64_t)q[i] * v[k] + carry;
                acc[i + k] = t % base, carry = t / base;
            }
            for (int k = i + lv; carry != 0; k++) {
                uint64_t t = acc[k] + carry;
                acc[k] = t % base, carry = t / base;
            }
        }
        int lu = lq + lv + 1;
        while (lu > lv && acc[lu - 1] == 0) lu--;
        std::vector<uint32_t> u(lu);
        for (int i = 0; i < lu; i++) u[i] = (uint32_t)acc[i];
        std::vector<uint32_t> got_q(lu - lv + 1);
        limbs_divide(u.data(), lu, v.data(), lv, got_q.data());
        std::vector<uint32_t> want_q(lu - lv + 1, 0);
        for (int i = 0; i < lq && i < lu - lv + 1; i++) want_q[i] = q[i];
        bool ok = got_q == want_q;
        for (int i = 0; i < lu; i++) ok = ok && u[i] == (i < lv ? r[i] : 0);
        if (!ok) {
            failures++;
            ADD_FAILURE() << "case " << c << ": lv " << lv << " lq " << lq << " shape " << shape << " rest " << rest;
        }
    }
}

// Product columns carried to limbs in four runs, each quarter's carry added
// into the next afterwards: the same limbs and carry out as one run from the
// bottom, for every length up to the longest product, columns as large as
// the widest products make them, and columns of base - 1 above a carry, so
// that it ripples through whole quarters and from one into the next.
TEST(LimbKernels, ColumnCarriesMatchOneRun) {
    std::mt19937_64 rng(88);
    const uint64_t widest = (uint64_t)max_limbs * 99999999ull * 99999999ull;
    for (int n = 0; n <= 2 * max_limbs; n++) {
        for (int shape = 0; shape < 3; shape++) {
            std::vector<uint64_t> acc((size_t)n);
            for (int k = 0; k < n; k++) {
                switch (shape) {
                case 0: acc[(size_t)k] = rng() % widest; break;
                case 1: acc[(size_t)k] = k == 0 ? widest : limb_base - 1; break;  // one ripple through all
                default: acc[(size_t)k] = rng() % 4 == 0 ? rng() % widest : limb_base - 1 - rng() % 2; break;
                }
            }
            std::vector<uint32_t> want((size_t)n + 1), got((size_t)n + 1);
            uint64_t carry = 0;
            for (int k = 0; k < n; k++) {
                const uint64_t t = acc[(size_t)k] + carry;
                carry = t / limb_base;
                want[(size_t)k] = (uint32_t)(t % limb_base);
            }
            const uint64_t out = limbs_carry_columns(acc.data(), n, got.data());
            ASSERT_EQ(out, carry) << "length " << n << " shape " << shape;
            for (int k = 0; k < n; k++)
                ASSERT_EQ(got[(size_t)k], want[(size_t)k]) << "length " << n << " shape " << shape << " limb " << k;
        }
    }
}

// Sums and differences of two limb runs against the carrying loop, for every
// length up to a full register, with limbs that make carries and borrows pass
// on through whole runs (a sum of base - 1 above a carry, equal limbs above a
// borrow) as well as random ones.
TEST(LimbKernels, AddAndSubtractMatchTheCarryingLoop) {
    std::mt19937_64 rng(89);
    const uint32_t edge[] = {0, 1, limb_base - 2, limb_base - 1};
    for (int n = 0; n <= max_limbs; n++) {
        for (int shape = 0; shape < 4; shape++) {
            std::vector<uint32_t> a((size_t)n + 1), b((size_t)n + 1);
            for (int i = 0; i < n; i++) {
                switch (shape) {
                case 0:
                    a[(size_t)i] = (uint32_t)(rng() % limb_base), b[(size_t)i] = (uint32_t)(rng() % limb_base);
                    break;
                case 1: a[(size_t)i] = edge[rng() % 4], b[(size_t)i] = edge[rng() % 4]; break;
                case 2:  // a + b = base - 1 and a - b = 0 above the bottom limb
                    a[(size_t)i] = (uint32_t)(rng() % limb_base);
                    b[(size_t)i] = i == 0 ? limb_base - 1 : limb_base - 1 - a[(size_t)i];
                    if (i > 0 && rng() % 2) b[(size_t)i] = a[(size_t)i];
                    break;
                default: a[(size_t)i] = i == 0 ? 0 : limb_base - 1, b[(size_t)i] = i == 0 ? 1 : 0; break;
                }
            }
            std::vector<uint32_t> want((size_t)n + 1), got((size_t)n + 1);
            uint32_t carry = 0;
            for (int i = 0; i < n; i++) {
                const uint32_t t = a[(size_t)i] + b[(size_t)i] + carry;
                carry = t >= limb_base;
                want[(size_t)i] = carry ? t - limb_base : t;
            }
            ASSERT_EQ(limbs_add(a.data(), b.data(), n, got.data()), carry) << "sum, length " << n << " shape " << shape;
            for (int i = 0; i < n; i++)
                ASSERT_EQ(got[(size_t)i], want[(size_t)i]) << "sum, length " << n << " limb " << i;
            int64_t borrow = 0;
            for (int i = 0; i < n; i++) {
                const int64_t t = (int64_t)a[(size_t)i] - b[(size_t)i] - borrow;
                borrow = t < 0;
                want[(size_t)i] = (uint32_t)(borrow ? t + limb_base : t);
            }
            ASSERT_EQ(limbs_subtract(a.data(), b.data(), n, got.data()), (uint32_t)borrow)
                << "difference, length " << n << " shape " << shape;
            for (int i = 0; i < n; i++)
                ASSERT_EQ(got[(size_t)i], want[(size_t)i]) << "difference, length " << n << " limb " << i;
        }
    }
}
