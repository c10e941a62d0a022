// The batched chain of truncating multiplications behind FACT against the
// plain loop of one work_multiply per factor: the whole state of W0, W1 and
// W2 after the chain must be identical. Every precision's start (exact
// products, the first cut, long runs of cuts), factorials at every
// precision from 3 to 1075, seeded random starting values (runs of nines,
// which put products near powers of ten, and numbers with trailing zeros),
// long chains of six-digit factors, and starts just below a power of ten.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "arith/factor_chain.h"
#include "arith/multiply.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "support/number_forms.h"
#include "support/scoped_settings.h"

namespace {

int plain_chain(int32_t first, int32_t last) {
    for (int32_t i = first; i <= last; i++) {
        work_set_integer(0, i);
        work_copy(2, 1);
        if (!work_multiply()) return 0;
    }
    return 1;
}

struct Registers {
    WorkRegister w0, w1, w2;
};

bool same(const WorkRegister &a, const WorkRegister &b) {
    return a.exponent == b.exponent && a.sign == b.sign && a.count == b.count &&
           std::memcmp(a.digits, b.digits, sizeof a.digits) == 0;
}

std::string head(const WorkRegister &w) {
    std::string s = std::to_string(w.exponent) + " " + std::to_string(w.count) + " ";
    for (int i = 0; i < w.count && i < 60; i++) s += (char)('0' + w.digits[i]);
    return s;
}

// Runs both from the same W2 (positive, normalised) and compares.
::testing::AssertionResult chains_agree(const WorkRegister &start, int32_t first, int32_t last) {
    Registers want, got;
    std::memset(&W0, 0, sizeof W0);
    std::memset(&W1, 0, sizeof W1);
    W2 = start;
    int rw = plain_chain(first, last);
    want = {W0, W1, W2};
    std::memset(&W0, 0, sizeof W0);
    std::memset(&W1, 0, sizeof W1);
    W2 = start;
    int rg = work_multiply_factors(first, last, "factors");
    got = {W0, W1, W2};
    if (rw == rg && same(want.w0, got.w0) && same(want.w1, got.w1) && same(want.w2, got.w2))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "precision " << precision << " factors " << first << " .. " << last
                                         << " from " << head(start) << "\n want W2 " << head(want.w2) << "\n got  W2 "
                                         << head(got.w2) << "\n W1 same " << same(want.w1, got.w1) << ", W0 same "
                                         << same(want.w0, got.w0);
}

// Clears reach as far as the highest precision used: start at it.
class FactorChain : public ::testing::Test {
  protected:
    CapturedOutput output_;
    PrecisionGuard precision_{1075};
};

TEST_F(FactorChain, FactorialsAtEveryKindOfPrecision) {
    int failures = 0;
    for (int16_t p : {3, 4, 5, 9, 10, 18, 19, 40, 100, 333, 1000, 1075}) {
        set_precision(p);
        for (int32_t n : {4, 5, 6, 7, 10, 23, 24, 25, 26, 50, 99, 100, 170, 449, 450, 451, 1000, 2000, 3249})
            if (failures < 5 && !chains_agree(make_register("6", 1), 4, n)) {
                failures++;
                ADD_FAILURE() << chains_agree(make_register("6", 1), 4, n).message();
            }
    }
}

TEST_F(FactorChain, SeededRandomStarts) {
    std::mt19937_64 rng(20261224);
    int failures = 0;
    for (int c = 0; c < 300 && failures < 5; c++) {
        int16_t p = (int16_t)(rng() % 3 ? 3 + rng() % 120 : 3 + rng() % 1073);
        set_precision(p);
        int n = 1 + (int)(rng() % work_digits);
        std::string d(n, '0');
        int shape = (int)(rng() % 4);
        for (int i = 0; i < n; i++)
            d[i] = (char)('0' + (shape == 1 ? 9 : shape == 2 ? (rng() % 6 ? 0 : rng() % 10) : rng() % 10));
        if (shape == 3) d[0] = '9', d[n > 1 ? 1 : 0] = '9';
        if (d[0] == '0') d[0] = (char)('1' + rng() % 9);
        while (d.size() > 1 && d.back() == '0') d.pop_back();
        int32_t first = 2 + (int32_t)(rng() % (rng() % 2 ? 100 : 999990));
        int32_t last = first + (int32_t)(rng() % (rng() % 4 ? 40 : 400));
        if (last > 999999) last = 999999;
        ::testing::AssertionResult r =
            chains_agree(make_register(d, (int32_t)d.size() + (int32_t)(rng() % 50)), first, last);
        if (!r) {
            failures++;
            ADD_FAILURE() << "case " << c << ": " << r.message();
        }
    }
}

// n! for n up to 3000 at every precision from 3 to 1075, n drawn per
// precision: the exact stretch, the batch that makes the first cut and the
// runs of cuts fall differently at each length.
TEST_F(FactorChain, FactorialsAtEveryPrecision) {
    std::mt19937_64 rng(1075);
    int failures = 0;
    for (int p = 3; p <= max_precision && failures < 5; p++) {
        set_precision((int16_t)p);
        int32_t n = 5 + (int32_t)(rng() % 2996);
        ::testing::AssertionResult r = chains_agree(make_register("6", 1), 4, n);
        if (!r) {
            failures++;
            ADD_FAILURE() << r.message();
        }
    }
}

// Chains through the largest factors FACT takes, from random starts at
// random precisions (the long ones short, as the plain loop is slow there),
// and whole factorials of random n up to 999999 at the shortest lengths.
TEST_F(FactorChain, LargeFactorsAtRandomPrecisions) {
    std::mt19937_64 rng(999999);
    int failures = 0;
    for (int c = 0; c < 60 && failures < 5; c++) {
        int16_t p = (int16_t)(c % 3 ? 3 + rng() % 60 : 3 + rng() % 1073);
        set_precision(p);
        int32_t last = 999999 - (int32_t)(rng() % (rng() % 2 ? 1000 : 900000));
        int32_t first = last - (int32_t)(rng() % (p > 100 ? 300 : 3000));
        if (first < 2) first = 2;
        std::string d;
        for (int i = 0, n = 1 + (int)(rng() % work_digits); i < n; i++) d += (char)('0' + rng() % 10);
        d[0] = (char)('1' + rng() % 9);
        while (d.size() > 1 && d.back() == '0') d.pop_back();
        ::testing::AssertionResult r = chains_agree(make_register(d, (int32_t)d.size()), first, last);
        if (!r) {
            failures++;
            ADD_FAILURE() << "case " << c << ": " << r.message();
        }
    }
    for (int c = 0; c < 3 && failures < 5; c++) {
        set_precision((int16_t)(3 + rng() % 4));
        int32_t n = 999999 - (int32_t)(rng() % 400000);
        ::testing::AssertionResult r = chains_agree(make_register("6", 1), 4, n);
        if (!r) {
            failures++;
            ADD_FAILURE() << r.message();
        }
    }
}

// Starts whose products by the next factors land just below, on or just
// above a power of ten: 10^k / f - 1, 10^k / f and 10^k / f + 1 for several f.
TEST_F(FactorChain, ProductsNearPowersOfTen) {
    int failures = 0;
    for (int16_t p : {3, 18, 100}) {
        set_precision(p);
        for (int32_t f : {2, 4, 5, 8, 16, 25, 125, 625, 1024, 3125}) {
            // The digits of floor(10^work_digits / f) + delta, as a number of work_digits digits or fewer.
            for (int delta = -1; delta <= 1; delta++) {
                std::string q;
                int rem = 1;
                for (int i = 0; i < work_digits; i++) {
                    rem *= 10;
                    q += (char)('0' + rem / f);
                    rem %= f;
                }
                for (int i = (int)q.size() - 1; delta != 0 && i >= 0; i--) {  // add delta to the last digit
                    int v = q[i] - '0' + delta;
                    if (v >= 0 && v <= 9) {
                        q[i] = (char)('0' + v);
                        break;
                    }
                    q[i] = delta > 0 ? '0' : '9';
                }
                size_t nz = q.find_first_not_of('0');
                q = q.substr(nz);
                while (q.size() > 1 && q.back() == '0') q.pop_back();
                ::testing::AssertionResult r = chains_agree(make_register(q, (int32_t)q.size()), f, f + 30);
                if (!r && failures++ < 5) ADD_FAILURE() << r.message();
            }
        }
    }
}

}  // namespace
