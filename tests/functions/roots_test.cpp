// Halving, the square root (starting estimate, exact roots, exponents, the
// alternating iterates, long operands, the precision put back), reciprocal
// and factorial.
#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "arith/number.h"
#include "arith/precision.h"
#include "functions/function_support.h"
#include "functions/roots.h"
#include "platform/test_hooks.h"
#include "support/calculator_fixture.h"
#include "support/scoped_settings.h"

namespace {

class Roots : public CalculatorTest {};

struct HalveRow {
    int precision;  // at which the source is typed; halving runs at precision 3
    const char *source, *half;
};

TEST_F(Roots, HalvingTruncatesToWorkDigits) {
    const HalveRow rows[] = {
        {3, "1", "0.5e0"},
        {3, "3", "0.15e1"},
        {3, "0.2", "0.10e0"},
        {3, "9.9", "0.495e1"},
        {3, "-7", "-0.35e1"},
        {3, "0", "0"},
        {3, "1E-5", "0.5e-5"},
        {3, "19", "0.95e1"},
        // Only a leading zero or an overlong result is normalised.
        // 12 nines: the half has 13 digits and loses its last 5.
        {12, "9.99999999999", "0.499999999999e1"},
        // 13 digits loaded into a 12-digit working length: cut after halving.
        {13, "1.000000000001", "0.5e0"},
    };
    for (const HalveRow &r : rows) {
        set_precision((int16_t)r.precision);
        ASSERT_TRUE(enter_w0(r.source)) << r.source;
        set_precision(3);
        work_copy(0, 1);
        if (r.precision == 13) {
            // work_copy cuts to work_digits; put the long value back.
            set_precision(13);
            ASSERT_TRUE(enter_w0(r.source));
            set_precision(3);
            work_halve(0);
        } else {
            work_halve(1);
        }
        EXPECT_EQ(register_form(2), r.half) << r.source;
        EXPECT_TRUE(work_is_normal(2)) << r.source;
    }
}

TEST_F(Roots, StartingEstimate) {
    const struct {
        const char *x, *estimate;
    } rows[] = {
        {"2", "0.14142e1"},
        {"0.5", "0.7071e0"},
        {"4", "0.20000e1"},
        {"1E-7", "0.3162e-3"},
        {"25", "0.5000e1"},
        {"9.99999999", "0.31622e1"},
        {"1E999999999", "0.3162e500000000"},
    };
    for (const auto &r : rows) {
        ASSERT_TRUE(enter_w0(r.x));
        sqrt_estimate();
        EXPECT_EQ(register_form(2), r.estimate) << r.x;
    }
}

TEST_F(Roots, SquareRootsAtTheDefaultPrecision) {
    const struct {
        const char *x, *root;  // stored forms; the roots from Python's decimal, truncated
    } rows[] = {
        {"4", "0.2e1"},
        {"2.25", "0.15e1"},
        {"0", "0"},
        {"2", "0.141421356237309504e1"},
        {"0.5", "0.707106781186547524e0"},
        {"1E-7", "0.316227766016837933e-3"},
        {"1E999999999", "0.316227766016837933e500000000"},
        {"9.99999999999999999E999999999", "0.999999999999999999e500000000"},
        {"1E-999999998", "0.1e-499999998"},
        {"0.01", "0.1e0"},
        {"144", "0.12e2"},
    };
    for (const auto &r : rows) {
        ASSERT_TRUE(enter_w0(r.x));
        ASSERT_EQ(work_sqrt(), 1) << r.x;
        EXPECT_EQ(stored_form(2), r.root) << r.x;
        EXPECT_EQ(precision, 18);
        EXPECT_EQ(work_digits, 27);
        EXPECT_EQ(buffer_digits, 59);
    }
    // Exact roots come out with no stray digits in the guard positions.
    ASSERT_TRUE(enter_w0("2.25"));
    ASSERT_EQ(work_sqrt(), 1);
    EXPECT_EQ(register_form(2), "0.15e1");
}

TEST_F(Roots, PrecisionIsPutBackOnEveryPath) {
    for (int p : {3, 8, 9, 17, 300, 1075}) {
        set_precision((int16_t)p);
        ASSERT_TRUE(enter_w0("3"));
        ASSERT_EQ(work_sqrt(), 1);
        EXPECT_EQ(precision, p);
        EXPECT_EQ(work_digits, p + 9);
        EXPECT_EQ(buffer_digits, 2 * p + 23);
    }
    set_precision(18);
    EXPECT_EQ(run("-4 SQRT"), "** Negative Argument **\n");
    EXPECT_EQ(precision, 18);
    EXPECT_EQ(stack_snapshot(), (std::vector<std::string>{"-0.4e1"}));
}

// Values one unit below a square, carried with the full working length (as
// a number typed at a higher precision and loaded after PREC lowered it),
// make the truncating iteration swap two neighbours for ever. The loop ends
// on the one not above the root.
TEST_F(Roots, AlternatingIteratesEndOnTheLowerNeighbour) {
    const struct {
        int precision;
        const char *x;
        const char *root;  // work register; the true roots (Python's decimal) in the comments
    } rows[] = {
        // 4.99999999998999999999995... -> truncated 4.99999999998
        {3, "24.9999999999", "0.499999999998e1"},
        // 4.99999999999999999999999998999... -> truncated ...998
        {18, "24.9999999999999999999999999", "0.499999999999999999999999998e1"},
        // 0.99999999999999999999999999499... ; the iterates are ...990 and ...995
        {18, "0.99999999999999999999999999", "0.99999999999999999999999999e0"},
        // 9.99999999999999999999999999499...
        {18, "99.999999999999999999999999", "0.99999999999999999999999999e1"},
    };
    for (const auto &r : rows) {
        set_precision((int16_t)(r.precision + 9));
        ASSERT_TRUE(enter_w0(r.x)) << r.x;
        set_precision((int16_t)r.precision);
        ASSERT_EQ(work_sqrt(), 1) << r.x;
        EXPECT_EQ(sqrt_ended_alternating, 1) << r.x;
        EXPECT_EQ(register_form(2), r.root) << r.x;
        EXPECT_EQ(precision, r.precision);
    }
    // The same through the command: typed at precision 27, rooted at 18.
    set_precision(18);
    run("27 PREC 24.9999999999999999999999999 18 PREC SQRT");
    EXPECT_EQ(top_sci(), " 4.99999 99999 99999 99 e0");
}

// Operands with more digits than the shortened working length of an early
// Newton step: there the halving drops the digit one place past x and the
// iterates can agree although the root goes on (1 + 10^-24 gave 1 at
// precision 50). Every root of tests/data/sqrt_refs.txt (exact integer
// square roots, tools/gen_sqrt_refs.py) comes out cut, not rounded, to the
// precision.
TEST_F(Roots, LongOperandsGiveTheRootCutToThePrecision) {
    std::ifstream in(std::string(NUMBRA_TEST_DATA) + "/sqrt_refs.txt");
    int rows = 0;
    std::string text;
    for (int number = 1; std::getline(in, text); number++) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream words(text);
        int p = 0;
        std::string func, line, word, reference;
        words >> p >> func;
        while (words >> word && word != "=" && word != "~") line += word + " ";
        words >> reference;
        // The reference 0.DIGITSeEXP cut after p digits (trailing zeros dropped).
        size_t e = reference.find('e');
        std::string digits = reference.substr(2, e - 2).substr(0, (size_t)p);
        digits.erase(digits.find_last_not_of('0') + 1);
        std::string cut = "0." + digits + reference.substr(e);
        set_precision((int16_t)p);
        stack_top = -1;
        ASSERT_EQ(run(line + "SQRT"), "") << "line " << number;
        EXPECT_EQ(stack_snapshot(), std::vector<std::string>{cut}) << "line " << number << ": " << line.substr(0, 60);
        rows++;
    }
    EXPECT_GT(rows, 300);
    set_precision(18);
}

// The two faults as a user meets them, with the roots from Python's decimal
// cut to 50 digits: 1.00000000000000000000000049999999999999999999999987...
// and 100000000000000000000.0000000000000000000049999999999999999...
TEST_F(Roots, OnePlusATinyOrAHugeTermAtPrecisionFifty) {
    run("50 PREC 1E-24 1 + SQRT 1E40 1 + SQRT");
    EXPECT_EQ(stack_snapshot(), (std::vector<std::string>{"0.10000000000000000000000004999999999999999999999998e1",
                                                          "0.10000000000000000000000000000000000000000499999999e21"}));
    EXPECT_EQ(precision, 50);
    // Exact roots of long squares still end at once and exactly.
    run("CLST 1E-24 1 + DUP * SQRT");
    EXPECT_EQ(stack_snapshot(), (std::vector<std::string>{"0.1000000000000000000000001e1"}));
}

// Halving as the carrying digit loop does it: 5 x S added into position
// i + 1, the tens passed to position i; normalised only after a leading zero
// or past work_digits.
WorkRegister halve_by_digit_loop(const WorkRegister &s) {
    WorkRegister h{};
    h.exponent = s.exponent;
    h.sign = s.sign;
    h.count = (int16_t)(s.count + 1);
    for (int i = s.count - 1; i >= 0; i--) {
        int v = h.digits[i + 1] + 5 * s.digits[i];
        if (v > 9) {
            h.digits[i] = (int16_t)(v / 10);
            v %= 10;
        }
        h.digits[i + 1] = (int16_t)v;
    }
    return h;
}

TEST_F(Roots, HalvingMatchesTheCarryingDigitLoop) {
    PrecisionGuard keep;
    std::mt19937 rng(2718);
    for (int c = 0; c < 400; c++) {
        const int p = c % 3 == 0 ? 1075 : 3 + (int)(rng() % 1073);
        set_precision((int16_t)p);
        // Up to two digits past work_digits, so that both normalisations run.
        const int n = 1 + (int)(rng() % (unsigned)(work_digits + 2));
        std::string d(n, '0');
        const int shape = (int)(rng() % 3);  // random, all nines, all ones and zeros
        for (char &ch : d) ch = (char)('0' + (shape == 1 ? 9 : shape == 2 ? (int)(rng() % 2) : (int)(rng() % 10)));
        if (d[0] == '0') d[0] = '1';
        const int16_t sign = rng() % 2 ? sign_plus : sign_minus;
        const int32_t exponent = (int32_t)(rng() % 2001) - 1000;
        set_register(1, d, exponent, sign);
        W2 = halve_by_digit_loop(W1);
        if (W2.digits[0] == 0 || W2.count > work_digits) {
            ASSERT_EQ(work_normalize(2), 1);
        }
        const std::string want = register_form(2);
        work_clear(2);
        work_halve(1);
        ASSERT_EQ(register_form(2), want) << "case " << c << " precision " << p;
        ASSERT_TRUE(work_is_normal(2)) << "case " << c;
    }
}

// The digits of the product of two digit strings, by the schoolbook method.
std::string times(const std::string &a, const std::string &b) {
    std::vector<int> p(a.size() + b.size(), 0);
    for (size_t i = a.size(); i-- > 0;)
        for (size_t j = b.size(); j-- > 0;) p[i + j + 1] += (a[i] - '0') * (b[j] - '0');
    for (size_t k = p.size(); k-- > 1;) p[k - 1] += p[k] / 10, p[k] %= 10;
    std::string s;
    for (int v : p) s += (char)('0' + v);
    return s.substr(s.find_first_not_of('0'));
}

// One unit added to or taken from the last digit of a digit string.
std::string last_digit_step(std::string d, int step) {
    for (size_t k = d.size(); k-- > 0;) {
        int v = d[k] - '0' + step;
        if (v >= 0 && v <= 9) {
            d[k] = (char)('0' + v);
            break;
        }
        d[k] = step > 0 ? '0' : '9';
    }
    return d;
}

enum class RootPath { plain, squared_steps, fastest };

struct Root {
    std::string form;
    int alternating;
    std::vector<int16_t> registers;  // every digit position of W0, W1 and W2, and their counts
};

// W1 enters holding digits over the whole reach of a clear, as a division's
// remainder leaves them after work at the highest precision; the root must
// leave the three registers digit for digit as the plain path does. W0 ends
// holding the last iterate, whose count the plain path's halving may leave
// one trailing zero longer: what counts there is its value, since every
// caller loads W0 before reading it.
Root root_of(const std::string &digits, int32_t exponent, RootPath way) {
    ScopedValue plain(sqrt_plain_steps, way == RootPath::plain ? 1 : 0);
    ScopedValue steps(sqrt_integer_root_off, way == RootPath::squared_steps ? 1 : 0);
    set_register(0, digits, exponent);
    work_clear(1);
    W1.count = 1;
    for (int i = 0; i < clear_digits; i++) W1.digits[i] = (int16_t)(1 + i % 9);
    work_clear(2);
    EXPECT_EQ(work_sqrt(), 1);
    Root r{register_form(2), sqrt_ended_alternating, {}};
    for (const WorkRegister *w : {&W0, &W1, &W2}) {
        r.registers.insert(r.registers.end(), w->digits, w->digits + max_buffer_digits);
        int count = w->count;
        if (w == &W0)
            while (count > 0 && w->digits[count - 1] == 0) count--;
        r.registers.push_back((int16_t)count);
    }
    return r;
}

// The root comes from the integer square root where that is proved to be
// the iteration's end; else the full-length Newton steps take their quotient
// from the square of the iterate; the clears reach only as far as the root's
// steps write. Every root either way (the way its iteration ended, and every
// digit the work registers are left with) is the one of the plain path,
// which divides at every step and clears the whole reach, over a seeded table of
// precisions and arguments: random digits, exact squares and their
// neighbours one unit away in the last place, 1 - 10^-k and 1 + 10^-k,
// 1E-7 and the extreme exponents, some longer than the working length, and
// roots whose leading digits lie at the edges of the integer root's bands
// (near 1, 5 and 10 in their first digits).
TEST_F(Roots, SquareRootMatchesThePlainPath) {
    PrecisionGuard keep;
    std::mt19937 rng(1414);
    auto random_digits = [&](int n) {
        std::string d(n, '0');
        for (char &ch : d) ch = (char)('0' + rng() % 10);
        if (d[0] == '0') d[0] = '7';
        return d;
    };
    int squared = 0, integer_roots = 0, cases = 0;
    for (int c = 0; c < 420; c++) {
        const int p = c % 7 == 0 ? 1075 : c % 7 == 1 ? 3 + c % 16 : 3 + (int)(rng() % 1073);
        set_precision((int16_t)p);
        std::string d;
        int32_t exponent = (int32_t)(rng() % 41) - 20;
        switch (c % 7) {
        case 0: d = random_digits(1 + (int)(rng() % (unsigned)p)); break;
        case 1: {  // an exact square k^2, p digits at most
            std::string k = random_digits(1 + (int)(rng() % (unsigned)((p + 1) / 2)));
            d = times(k, k);
            if ((int)d.size() > p) d = times(k.substr(1), k.substr(1));
            exponent = (int32_t)d.size() + 2 * (int32_t)(rng() % 11) - 10;
            break;
        }
        case 2: {  // a square with p digits, one unit up or down in the last place
            std::string k = random_digits(p / 2 > 0 ? p / 2 : 1);
            d = times(k, k);
            d += std::string((size_t)(p - (int)d.size()), '0');
            d = last_digit_step(d, rng() % 2 ? 1 : -1);
            exponent = (int32_t)(rng() % 2 ? p : p - 1);
            break;
        }
        case 3: {  // 1 - 10^-k (k nines) or 1 + 10^-(k-1)
            int k = 1 + (int)(rng() % (unsigned)p);
            if (rng() % 2) {
                d = std::string((size_t)k, '9');
                exponent = 0;
            } else {
                d = "1" + std::string((size_t)(k - 1), '0') + "1";
                exponent = 1;
                if ((int)d.size() > p) d = "1";
            }
            break;
        }
        case 4: {
            static const struct {
                const char *digits;
                int32_t exponent;
            } extremes[] = {{"1", -6}, {"1", 1000000000}, {"9", 1000000000}, {"1", -999999998}, {"5", -999999997}};
            d = extremes[rng() % 5].digits;
            exponent = extremes[rng() % 5].exponent;
            if (rng() % 2) d += random_digits(p > 1 ? p - 1 : 1).substr(1);
            break;
        }
        case 5:  // longer than the working length, as a record stored at a higher precision loads
            d = random_digits(std::min(1075, work_digits + 1 + (int)(rng() % 20)));
            break;
        default: {  // the square of a root starting 4999.., 5000.., 9999.. or 1000..
            static const char *const edges[] = {"4999", "49998", "5000", "50001", "9999", "99998", "1000", "10001"};
            std::string k = edges[rng() % 8];
            const int extra = (int)(rng() % (unsigned)(p / 2 + 2));
            for (int i = 0; i < extra; i++) k += (char)('0' + (rng() % 3 == 0 ? rng() % 10 : k.back() - '0'));
            d = times(k, k);
            if ((int)d.size() > p) d.resize((size_t)p);
            if (rng() % 2) d = last_digit_step(d, 1);
            exponent = (int32_t)(rng() % 2 ? 0 : 1);
            break;
        }
        }
        d.erase(d.find_last_not_of('0') + 1);
        Root plain = root_of(d, exponent, RootPath::plain);
        Root steps = root_of(d, exponent, RootPath::squared_steps);
        squared += sqrt_squared_steps;
        Root fast = root_of(d, exponent, RootPath::fastest);
        integer_roots += sqrt_integer_root;
        cases++;
        for (const Root *r : {&steps, &fast}) {
            const char *way = r == &steps ? "squared steps" : "integer root";
            ASSERT_EQ(r->form, plain.form)
                << way << ", case " << c << " precision " << p << " x 0." << d << "e" << exponent;
            ASSERT_EQ(r->alternating, plain.alternating) << way << ", case " << c;
            const auto at = std::mismatch(r->registers.begin(), r->registers.end(), plain.registers.begin());
            const long first = at.first - r->registers.begin();
            ASSERT_TRUE(r->registers == plain.registers)
                << way << ", case " << c << ": the work registers differ first in W" << first / (max_buffer_digits + 1)
                << " position " << first % (max_buffer_digits + 1) << " (count at " << max_buffer_digits << ")";
        }
        ASSERT_EQ(precision, p);
    }
    // The shortcuts are taken, mostly: at least one full-length step a root,
    // and most roots straight from the integer root.
    EXPECT_GT(squared, cases) << squared << " of " << cases;
    EXPECT_GT(integer_roots, cases / 2) << integer_roots << " of " << cases;
}

TEST_F(Roots, Reciprocal) {
    ASSERT_TRUE(enter_w0("4"));
    ASSERT_EQ(work_reciprocal(), 1);
    EXPECT_EQ(register_form(2), "0.25e0");
    ASSERT_TRUE(enter_w0("-3"));
    ASSERT_EQ(work_reciprocal(), 1);
    EXPECT_EQ(register_form(2), "-0.333333333333333333333333333e0");
    EXPECT_EQ(run("5 0 \\"), "** Divide by zero **\n");
    EXPECT_EQ(stack_snapshot(), (std::vector<std::string>{"0.5e1", "0"}));
    run("\\");
    EXPECT_EQ(stack_snapshot(), (std::vector<std::string>{"0.5e1", "0"}));
    stack_top = 0;
    run("\\");
    EXPECT_EQ(stack_snapshot(), (std::vector<std::string>{"0.2e0"}));
}

TEST_F(Roots, Factorial) {
    const struct {
        const char *x, *result, *message;  // results exact (Python's math.factorial)
    } rows[] = {
        {"0", "0.1e1", ""},
        {"1", "0.1e1", ""},
        {"2", "0.2e1", ""},
        {"3", "0.6e1", ""},
        {"4", "0.24e2", ""},
        {"10", "0.36288e7", ""},
        {"20", "0.243290200817664e19", ""},
        {"1E1", "0.36288e7", ""},
        {"2.5", "", "** Argument not Integer **\n"},
        {"0.5", "", "** Argument not Integer **\n"},
        {"-2.5", "", "** Negative Argument **\n"},
        {"-3", "", "** Negative Argument **\n"},
        {"1000000", "", "** Overflow **\n"},
        {"1E30", "", "** Overflow **\n"},
    };
    for (const auto &r : rows) {
        stack_top = -1;
        run(std::string("7 ") + r.x);
        std::vector<std::string> before = stack_snapshot();
        EXPECT_EQ(run("FACT"), r.message) << r.x;
        if (*r.message) {
            EXPECT_EQ(stack_snapshot(), before) << r.x;
        } else {
            EXPECT_EQ(stack_snapshot(), (std::vector<std::string>{"0.7e1", r.result})) << r.x;
        }
    }
}

}  // namespace
