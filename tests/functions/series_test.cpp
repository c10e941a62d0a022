// The series of the elementary functions summed with their later terms in
// fixed point give W2 exactly as the work registers alone give it (exponent,
// sign, count and every digit position): a seeded random table of arguments
// at many precisions against the plain path forced through the test hook,
// and the hand-back to the work registers when a sum cannot be told.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "arith/add_subtract.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "arith/series_terms.h"
#include "functions/circular.h"
#include "functions/exponential.h"
#include "functions/inverse_circular.h"
#include "functions/logarithm.h"
#include "functions/power.h"
#include "functions/trig_trace.h"
#include "platform/test_hooks.h"
#include "support/number_forms.h"
#include "support/scoped_settings.h"

namespace {

struct SeriesFunction {
    const char *name;
    int (*routine)();
};

int sine() { return work_sin_cos(0); }
int cosine() { return work_sin_cos(1); }
int arcsine() { return work_asin_acos(0); }
int arccosine() { return work_asin_acos(1); }
// x^0.37: the logarithm of x and the exponential of 0.37 ln x.
int power() {
    work_copy(0, 1);
    set_register(0, "37", 0);
    return work_power();
}

const SeriesFunction functions[] = {
    {"sin", sine},         {"cos", cosine},       {"tan", work_tan}, {"exp", work_exp},
    {"exp10", work_exp10}, {"atan", work_atan},   {"asin", arcsine}, {"acos", arccosine},
    {"ln", work_ln},       {"log10", work_log10}, {"power", power},
};

struct Argument {
    std::string digits;
    int32_t exponent;
    int16_t sign;
};

std::string text(const Argument &a) {
    return (a.sign == sign_minus ? "-0." : "0.") + a.digits + "e" + std::to_string(a.exponent);
}

// The digits of a number given by its leading digits, continued at random
// up to `length` digits and stripped of trailing zeros.
std::string continued(std::string lead, int length, std::mt19937_64 &random) {
    if ((int)lead.size() > length) lead.resize((size_t)length);
    while ((int)lead.size() < length) lead += (char)('0' + random() % 10);
    while (lead.size() > 1 && lead.back() == '0') lead.pop_back();
    return lead;
}

// Arguments of every kind the series meet: full-length random digits,
// short ones, reduced angles close to the quarter-turn bound and to zero
// (from x near multiples of pi/2), sums close to powers of ten, tiny and
// coarse-reduced arguments, of both signs.
std::vector<Argument> arguments(int precision, std::mt19937_64 &random) {
    const std::vector<std::pair<std::string, int32_t>> leads = {
        {"", 0},                                     // 0.xxx
        {"", 1},                                     // x.xxx
        {"7853981633974483096156608458198757", 0},   // pi/4: the quarter-turn bound
        {"15707963267948966192313216916397514", 1},  // pi/2
        {"31415926535897932384626433832795", 1},     // pi
        {"10016742116155979634552317945269", 0},     // asin 0.1: sine near 0.1
        {"14706289056333368228857985121870581", 1},  // acos 0.1: cosine near 0.1
        {"1", -3},                                   // 0.0001...
        {"", -40},                                   // far below 1
        {"", 6},                                     // coarse reduction
        {"", 9},
    };
    std::vector<Argument> out;
    for (const auto &[lead, exponent] : leads) {
        for (int length : {precision, 1 + (int)(random() % 6)}) {
            std::string first = lead.empty() ? std::string(1, (char)('1' + random() % 9)) : lead;
            Argument a{continued(first, length, random), exponent, random() % 2 ? sign_minus : sign_plus};
            out.push_back(a);
        }
    }
    return out;
}

// W2 after routine on x (its register form) with the fixed-point path on or off.
std::string result_of(const SeriesFunction &f, const Argument &x, bool plain) {
    ScopedValue forced(series_plain_only, plain);
    set_register(0, x.digits, x.exponent, x.sign);
    CapturedOutput quiet;
    int ok = f.routine();
    return std::to_string(ok) + " " + register_form(2) + quiet.text;
}

std::vector<int> precisions(std::mt19937_64 &random) {
    std::vector<int> p = {3, 4, 8, 17, 18, 19, 50, 99, 100, 300, 1000, 1075};
    for (int i = 0; i < 4; i++) p.push_back(3 + (int)(random() % 1073));
    return p;
}

TEST(SeriesFixedPoint, MatchesThePlainPathOverARandomTable) {
    std::mt19937_64 random(20261224);
    PrecisionGuard guard;
    std::vector<int64_t> fast_terms(std::size(functions));
    for (int p : precisions(random)) {
        set_precision((int16_t)p);
        for (const Argument &x : arguments(p, random))
            for (size_t k = 0; k < std::size(functions); k++) {
                const int64_t before = series_trace.fast_terms;
                const std::string fast = result_of(functions[k], x, false);
                fast_terms[k] += series_trace.fast_terms - before;
                ASSERT_EQ(fast, result_of(functions[k], x, true))
                    << functions[k].name << " " << text(x) << " at precision " << p;
            }
    }
    for (size_t k = 0; k < std::size(functions); k++)
        EXPECT_GT(fast_terms[k], 0) << functions[k].name << " never took the fixed-point path";
}

// A sum that cannot be told hands the series back to the work registers,
// at its first fixed-point term or later; the result is still exact.
TEST(SeriesFixedPoint, UndecidedSumsGoBackToTheWorkRegisters) {
    std::mt19937_64 random(1224);
    PrecisionGuard guard;
    const SeriesTrace before = series_trace;
    for (int p : {50, 300, 1075}) {
        set_precision((int16_t)p);
        for (const Argument &x : arguments(p, random)) {
            for (const SeriesFunction &f : functions) {
                const std::string plain = result_of(f, x, true);
                for (int after : {0, 1, 7}) {
                    std::string fast;
                    {
                        ScopedValue undecided(series_undecided_after, after);
                        fast = result_of(f, x, false);
                    }
                    ASSERT_EQ(fast, plain)
                        << f.name << " " << text(x) << " at precision " << p << ", undecided after " << after;
                }
            }
        }
    }
    EXPECT_GT(series_trace.fallbacks, before.fallbacks);
}

TEST(SeriesFixedPoint, FallbackIsCounted) {
    PrecisionGuard guard(1075);
    const SeriesTrace before = series_trace;
    ScopedValue undecided(series_undecided_after, 0);
    Argument x{"5", 0, sign_plus};
    EXPECT_EQ(result_of(functions[0], x, false).substr(0, 1), "1");
    EXPECT_EQ(series_trace.fallbacks, before.fallbacks + 1);
    EXPECT_EQ(series_trace.fast_terms, before.fast_terms);
}

}  // namespace

// The reduced angle of 1 is 1 - pi/2: the sine of 1 sums the cosine
// series, the cosine of 1 the sine series of a negative angle. Both, and
// every other series (of 0.5 or -0.5), go on in fixed point at a high
// precision.
TEST(SeriesFixedPoint, TakenByEverySeriesAtHighPrecision) {
    PrecisionGuard guard(1000);
    for (const SeriesFunction &f : functions) {
        const std::string name = f.name;
        const bool circular = name == "sin" || name == "cos" || name == "tan";
        const bool positive_only = name == "ln" || name == "log10" || name == "power";
        for (int16_t sign : {sign_plus, sign_minus}) {
            if (positive_only && sign == sign_minus) continue;
            const Argument x{circular ? "1" : "5", circular ? 1 : 0, sign};
            const int64_t before = series_trace.fast_terms;
            EXPECT_EQ(result_of(f, x, false).substr(0, 2), "1 ") << name << " " << text(x);
            EXPECT_GT(series_trace.fast_terms - before, 30) << name << " " << text(x);
        }
    }
}

// Two fixed-point terms divided side by side give what two single
// divisions give (limbs, length and bound), and each quotient is the floor:
// quotient times divisor plus a remainder below the divisor (computed here
// limb by limb) is the dividend again.
TEST(SeriesFixedPoint, PairedDivisionMatchesTwoSingleOnes) {
    std::mt19937_64 random(24122026);
    auto random_term = [&](SeriesTerm *t) {
        t->n = (int)(random() % (max_limbs + 1));
        for (int k = 0; k < t->n; k++) t->limbs[k] = (uint32_t)(random() % limb_base);
        if (t->n > 0 && t->limbs[t->n - 1] == 0) t->limbs[t->n - 1] = 1;
        t->error = random() % 1000;
    };
    auto random_divisor = [&]() -> uint32_t {
        switch (random() % 4) {
        case 0: return 1 + (uint32_t)(random() % 0xffffffffu);  // 1 .. 2^32 - 1
        case 1: return (uint32_t)(1 + random() % 400000);       // the series' i (i - 1)
        case 2: return 0xffffffffu - (uint32_t)(random() % 3);
        default: return 1 + (uint32_t)(random() % 3);
        }
    };
    // x == q m + (x mod m), all over limbs in base 10^8.
    auto is_floor_quotient = [](const SeriesTerm &x, const SeriesTerm &q, uint32_t m) {
        uint64_t remainder = 0;
        for (int k = x.n - 1; k >= 0; k--) remainder = (remainder * limb_base + x.limbs[k]) % m;
        uint64_t carry = remainder;
        for (int k = 0; k < x.n; k++) {
            const uint64_t v = (k < q.n ? (uint64_t)q.limbs[k] * m : 0) + carry;
            if (v % limb_base != x.limbs[k]) return false;
            carry = v / limb_base;
        }
        return carry == 0 && q.n <= x.n;
    };
    for (int round = 0; round < 4000; round++) {
        SeriesTerm t, u;
        random_term(&t);
        random_term(&u);
        const uint32_t m = random_divisor(), mu = random_divisor();
        SeriesTerm t1 = t, u1 = u, t2 = t, u2 = u;
        series_term_divide(&t1, m);
        series_term_divide(&u1, mu);
        series_term_divide_pair(&t2, m, &u2, mu);
        ASSERT_EQ(t2.n, t1.n) << "round " << round << ", m " << m;
        ASSERT_EQ(u2.n, u1.n) << "round " << round << ", m " << mu;
        ASSERT_EQ(t2.error, t1.error);
        ASSERT_EQ(u2.error, u1.error);
        ASSERT_TRUE(std::equal(t1.limbs, t1.limbs + t1.n, t2.limbs)) << "round " << round << ", m " << m;
        ASSERT_TRUE(std::equal(u1.limbs, u1.limbs + u1.n, u2.limbs)) << "round " << round << ", m " << mu;
        ASSERT_TRUE(is_floor_quotient(t, t2, m)) << "round " << round << ", m " << m;
        ASSERT_TRUE(is_floor_quotient(u, u2, mu)) << "round " << round << ", m " << mu;
    }
}

// Two fixed-point terms multiplied by one factor side by side give what two
// single products give.
TEST(SeriesFixedPoint, PairedProductMatchesTwoSingleOnes) {
    std::mt19937_64 random(1224026);
    PrecisionGuard guard(1075);
    for (int round = 0; round < 3000; round++) {
        std::vector<int16_t> digits(1 + random() % work_digits);
        for (int16_t &d : digits) d = (int16_t)(random() % 10);
        digits[0] = (int16_t)(1 + random() % 9);
        SeriesFactor f;
        series_factor_start(&f, {-(int32_t)(random() % 20), sign_plus, (int)digits.size(), digits.data()});
        SeriesTerm t, u;
        for (SeriesTerm *x : {&t, &u}) {
            x->n = (int)(random() % ((work_digits + series_guard_digits) / limb_digits + 1));
            for (int k = 0; k < x->n; k++) x->limbs[k] = (uint32_t)(random() % limb_base);
            if (x->n > 0 && x->limbs[x->n - 1] == 0) x->limbs[x->n - 1] = 1;
            x->error = random() % 1000;
        }
        SeriesTerm t1 = t, u1 = u;
        series_term_multiply(&t1, f);
        series_term_multiply(&u1, f);
        series_term_multiply_pair(&t, &u, f);
        ASSERT_EQ(t.n, t1.n) << "round " << round;
        ASSERT_EQ(u.n, u1.n) << "round " << round;
        ASSERT_EQ(t.error, t1.error);
        ASSERT_EQ(u.error, u1.error);
        ASSERT_TRUE(std::equal(t1.limbs, t1.limbs + t1.n, t.limbs)) << "round " << round;
        ASSERT_TRUE(std::equal(u1.limbs, u1.limbs + u1.n, u.limbs)) << "round " << round;
    }
}

// The tangent sums its sine and cosine series side by side: an undecided
// sum in either one (the first additions in the pair alternate between
// them) hands that series alone back to the work registers, and the result
// is still the plain path's, at many precisions and arguments.
TEST(SeriesFixedPoint, TangentSeriesFallBackOneByOne) {
    std::mt19937_64 random(2412);
    PrecisionGuard guard;
    const SeriesFunction tangent{"tan", work_tan};
    const SeriesTrace before = series_trace;
    ScopedValue both(tan_one_series_off, 1);
    for (int p : {19, 40, 120, 500, 1075}) {
        set_precision((int16_t)p);
        for (const Argument &x : arguments(p, random)) {
            const std::string plain = result_of(tangent, x, true);
            for (int after : {0, 1, 2, 3, 5, 30}) {
                std::string fast;
                {
                    ScopedValue undecided(series_undecided_after, after);
                    fast = result_of(tangent, x, false);
                }
                ASSERT_EQ(fast, plain) << text(x) << " at precision " << p << ", undecided after " << after;
            }
        }
    }
    EXPECT_GT(series_trace.fallbacks, before.fallbacks);
}

namespace {

// TAN as a store keeps it (W2 cut to the precision), with the message if
// any, from the sine series alone where it decides or from both series.
struct TangentRun {
    std::string stored;
    bool one_series;
    WorkRegister w2;
};

TangentRun tangent_of(const WorkRegister &x, bool both) {
    ScopedValue forced(tan_one_series_off, both ? 1 : 0);
    W0 = x;
    CapturedOutput quiet;
    const int ok = work_tan();
    return {std::to_string(ok) + " " + stored_form(2) + quiet.text, trig_trace.tan_one_series, W2};
}

// |a - b| in units of the last working digit of a.
double units_apart(const WorkRegister &a, const WorkRegister &b) {
    W1 = a;
    W0 = b;
    if (!work_subtract()) return 1e300;
    if (W2.count == 0) return 0;
    double lead = 0;
    for (int j = 0; j < 17 && j < W2.count; j++) lead = lead * 10 + W2.digits[j];
    const int used = W2.count < 17 ? W2.count : 17;
    return lead * std::pow(10.0, (double)(W2.exponent - used - a.exponent + work_digits));
}

}  // namespace

// The tangent from the sine series alone, with sqrt(1 - S^2) for the
// cosine sum, is stored exactly as the quotient of both series is: a seeded
// random table at many precisions (every kind of reduced angle, both
// quarter-turn parities, coarse reductions). Where it decides, the two
// quotients lie within the bound its proof gives, (29 work_digits + 105)
// units of the last working digit and one more for the cut, far inside the
// margin it keeps.
TEST(TangentOneSeries, StoredLikeBothSeriesOverARandomTable) {
    std::mt19937_64 random(122426);
    PrecisionGuard guard;
    int one = 0, cases = 0;
    double widest = 0;
    std::vector<int> p_list = precisions(random);
    for (int p : {5, 6, 7, 9, 12, 27, 40}) p_list.push_back(p);
    for (int p : p_list) {
        set_precision((int16_t)p);
        std::vector<Argument> xs = arguments(p, random);
        for (int k = 0; k < 40; k++) {
            const int length = 1 + (int)(random() % (size_t)(p + 9));
            xs.push_back({continued(std::string(1, (char)('1' + random() % 9)), length, random),
                          (int32_t)(random() % 13) - 3, random() % 2 ? sign_minus : sign_plus});
        }
        for (const Argument &a : xs) {
            const WorkRegister x = make_register(a.digits, a.exponent, a.sign);
            const TangentRun fast = tangent_of(x, false), both = tangent_of(x, true);
            ASSERT_EQ(fast.stored, both.stored) << text(a) << " at precision " << p;
            cases++;
            if (!fast.one_series) continue;
            one++;
            const double gap = units_apart(fast.w2, both.w2);
            widest = std::max(widest, gap / work_digits);
            ASSERT_LE(gap, 29.0 * work_digits + 106) << text(a) << " at precision " << p;
        }
    }
    EXPECT_GT(one, cases * 9 / 10) << "the sine series alone decided " << one << " of " << cases;
    RecordProperty("widest_gap_per_working_digit", std::to_string(widest));
}

// Where the quotient's digits below the precision lie near a carry into the
// kept ones (tan of arctangents of short numbers: 0.4999... or 0.5000...),
// the sine series alone cannot tell the cut, and both series decide.
TEST(TangentOneSeries, QuotientsNearTheCutGoToBothSeries) {
    PrecisionGuard guard;
    int fallbacks = 0, cases = 0;
    for (int p : {3, 4, 8, 18, 50, 300, 1075}) {
        set_precision((int16_t)p);
        for (const char *y : {"5", "2", "3", "25", "15", "4", "75", "1"}) {
            for (int32_t e : {0, 1}) {
                for (int16_t sign : {sign_plus, sign_minus}) {
                    set_register(0, y, e, sign);
                    CapturedOutput quiet;
                    ASSERT_EQ(work_atan(), 1);
                    const WorkRegister x = W2;
                    const TangentRun fast = tangent_of(x, false), both = tangent_of(x, true);
                    ASSERT_EQ(fast.stored, both.stored) << "tan atan " << y << "e" << e << " at precision " << p;
                    cases++;
                    fallbacks += !fast.one_series;
                }
            }
        }
    }
    EXPECT_GT(fallbacks, cases * 3 / 4) << fallbacks << " of " << cases;
}
