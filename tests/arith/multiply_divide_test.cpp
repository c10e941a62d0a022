// Multiplication and division: the edge cases of the grouped product and of
// the windowed long division (exponent limits, truncation, side effects on
// the operands), and a seeded random comparison with Python's decimal
// (tools/gen_arith_cases.py). The long comparison runs when NUMBRA_LONG=ON.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <set>

#include "arith/divide.h"
#include "arith/multiply.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "support/arith_cases.h"
#include "support/number_forms.h"
#include "support/scoped_settings.h"

namespace {

bool same_register(const WorkRegister &a, const WorkRegister &b) {
    if (a.exponent != b.exponent || a.sign != b.sign || a.count != b.count) return false;
    for (int i = 0; i < max_buffer_digits; i++)
        if (a.digits[i] != b.digits[i]) return false;
    return true;
}

// Runs the routine and gives the stored form of W2, or what failed.
std::string outcome(int (*routine)(), std::string &printed) {
    printed.clear();
    if (routine()) return stored_form(2);
    if (printed == "** Overflow **\n") return "overflow";
    if (printed == "** Divide by zero **\n") return "divzero";
    return "failed: " + printed;
}

std::string compute(int prec, const std::string &op, const std::string &y, const std::string &x, std::string &printed) {
    PrecisionGuard at(prec);
    if (!enter_operands(y, x)) return "operand refused";
    std::string r;
    if (op == "mul") {
        r = outcome(work_multiply, printed);
    } else {
        WorkRegister divisor = W0;
        r = outcome(work_divide, printed);
        if (!same_register(divisor, W0)) r += " (W0 changed)";
    }
    return r;
}

struct Row {
    int precision;
    const char *op, *y, *x, *result;
};

const Row edge_rows[] = {
    // products
    {18, "mul", "2", "3", "0.6e1"},
    {18, "mul", "0.5", "0.2", "0.1e0"},
    {18, "mul", "-3", "4", "-0.12e2"},
    {18, "mul", "-3", "-4", "0.12e2"},
    {18, "mul", "0", "-4", "0"},
    {18, "mul", "-4", "0", "0"},
    {3, "mul", "999", "999", "0.998e6"},
    {18, "mul", "999999999999999999", "999999999999999999", "0.999999999999999998e36"},
    {18, "mul", "1E500000000", "1E500000000", "overflow"},
    {18, "mul", "1E499999999", "1E500000000", "0.1e1000000000"},
    {18, "mul", "9E999999999", "9", "overflow"},
    {18, "mul", "1E999999999", "1", "0.1e1000000000"},
    {18, "mul", "1E-499999999", "1E-500000000", "0.1e-999999998"},
    {18, "mul", "5E-500000000", "5E-500000000", "0"},
    {18, "mul", "1E-999999999", "0.1", "0"},
    // quotients
    {18, "div", "1", "3", "0.333333333333333333e0"},
    {18, "div", "2", "3", "0.666666666666666666e0"},
    {18, "div", "6", "3", "0.2e1"},
    {18, "div", "1", "7", "0.142857142857142857e0"},
    {18, "div", "0.399", "0.1999", "0.199599799899949974e1"},
    {18, "div", "0.1", "0.1999", "0.500250125062531265e0"},
    {18, "div", "100", "0.001", "0.1e6"},
    {18, "div", "5", "4", "0.125e1"},
    {18, "div", "-6", "3", "-0.2e1"},
    {18, "div", "-6", "-3", "0.2e1"},
    {18, "div", "0", "3", "0"},
    {18, "div", "5", "0", "divzero"},
    {18, "div", "0", "0", "divzero"},
    {18, "div", "1E999999999", "1E-5", "overflow"},
    {18, "div", "1E999999999", "1", "0.1e1000000000"},
    {18, "div", "1E999999999", "0.5", "0.2e1000000000"},
    {18, "div", "9E999999999", "0.5", "overflow"},
    {18, "div", "1E-999999999", "10", "0"},
    {18, "div", "1E-999999999", "9", "0"},
    {18, "div", "9E-999999999", "3", "0.3e-999999998"},
};

}  // namespace

TEST(MultiplyDivide, EdgeCases) {
    CapturedOutput printed;
    for (const Row &r : edge_rows) {
        std::string got = compute(r.precision, r.op, r.y, r.x, printed.text);
        EXPECT_EQ(got, r.result) << r.y << " " << r.op << " " << r.x;
    }
    std::string got = compute(1075, "div", "1", "9", printed.text);
    EXPECT_EQ(got, "0." + std::string(1075, '1') + "e0");
}

TEST(MultiplyDivide, ProductOfWorkDigitsNinesKeepsWorkDigits) {
    // (10^27 - 1)^2 = 10^54 - 2 x 10^27 + 1: twenty-six nines, an 8, then
    // zeros and a 1 that the cut to work_digits drops. Accumulators come
    // close to 20000 on the way.
    set_register(0, std::string(27, '9'), 0);
    set_register(1, std::string(27, '9'), 0);
    ASSERT_EQ(work_multiply(), 1);
    EXPECT_EQ(register_form(2), "0." + std::string(26, '9') + "8e0");
    EXPECT_TRUE(work_is_normal(2));
}

TEST(MultiplyDivide, ShorterOperandCountRoundedUpToThree) {
    struct {
        const char *y, *x;
        int y_count, x_count;
    } rows[] = {
        {"2", "3", 1, 3},           // equal counts: x is grouped
        {"1234", "1234567", 6, 7},  // y shorter
        {"1234567", "12", 7, 3},    // x shorter
        {"12345", "54321", 5, 6},   // tie again
        {"123", "456", 3, 3},       // already a multiple of three
    };
    for (auto &r : rows) {
        ASSERT_TRUE(enter_operands(r.y, r.x)) << r.y << " * " << r.x;
        WorkRegister y = W1, x = W0;
        ASSERT_EQ(work_multiply(), 1);
        EXPECT_EQ(W1.count, r.y_count) << r.y << " * " << r.x;
        EXPECT_EQ(W0.count, r.x_count) << r.y << " * " << r.x;
        // The value is unchanged: the added positions hold zeros.
        y.count = W1.count, x.count = W0.count;
        EXPECT_TRUE(same_register(y, W1) && same_register(x, W0)) << r.y << " * " << r.x;
    }
}

TEST(MultiplyDivide, DivisionUsesUpTheDividendAndKeepsTheDivisor) {
    ASSERT_TRUE(enter_operands("1", "7"));
    WorkRegister x = W0;
    int16_t y_count = W1.count;
    ASSERT_EQ(work_divide(), 1);
    EXPECT_TRUE(same_register(x, W0));
    EXPECT_EQ(W1.count, y_count);
    EXPECT_EQ(W2.count, 27);  // work_digits quotient digits before the store cuts them
    // Quotient digits 0 ... 28 (the first 0) leave 10^28 - 7 x 1428571428571428571428571428
    // = 4 in the position of the last one.
    bool remainder_four = W1.digits[28] == 4;
    for (int i = 0; i < 28; i++) remainder_four = remainder_four && W1.digits[i] == 0;
    EXPECT_TRUE(remainder_four);
}

TEST(MultiplyDivide, DivideByZeroLeavesTheRegistersAlone) {
    CapturedOutput printed;
    set_register(2, "42", 2);
    ASSERT_TRUE(enter_operands("5", "0"));
    WorkRegister y = W1, old_product = W2;
    EXPECT_EQ(work_divide(), 0);
    EXPECT_EQ(printed.text, "** Divide by zero **\n");
    EXPECT_TRUE(same_register(y, W1));
    EXPECT_TRUE(same_register(old_product, W2));
}

TEST(MultiplyDivide, DivisorLongerThanWorkDigits) {
    // A record written at precision 40 and loaded after PREC 18 gives W0 40
    // digits; the quotient is still exact before the cut.
    std::string ones(40, '1');
    set_register(0, "1" + std::string(38, '0') + "1", 1);  // 1.000...0001 with 40 digits
    set_register(1, "2" + std::string(38, '0') + "2", 1);
    ASSERT_EQ(work_divide(), 1);
    EXPECT_EQ(register_form(2), "0.2e1");
    set_register(0, ones, 1);
    set_register(1, "1", 1);
    ASSERT_EQ(work_divide(), 1);
    // 1 / 1.111...1 (40 ones) = 0.9000000000...09 ...: truncated to 27 digits
    EXPECT_EQ(register_form(2), "0.9e0");
}

namespace {

void run_case_file(const char *file, size_t at_least) {
    CapturedOutput printed;
    std::vector<ArithCase> cases = load_arith_cases(file);
    ASSERT_GE(cases.size(), at_least) << file;
    int mismatches = 0;
    std::set<int> precisions;
    for (const ArithCase &c : cases) {
        precisions.insert(c.precision);
        std::string got = compute(c.precision, c.op, c.y, c.x, printed.text);
        if (got != c.result && ++mismatches <= 10)
            ADD_FAILURE() << file << ":" << c.line << " precision " << c.precision << " " << c.y << " " << c.op << " "
                          << c.x << "\n  expected " << c.result << "\n  got      " << got;
    }
    std::cout << file << ": " << cases.size() << " cases, " << precisions.size() << " precisions, " << mismatches
              << " mismatches\n";
    EXPECT_EQ(mismatches, 0);
}

}  // namespace

TEST(MultiplyDivide, RandomAgainstPythonDecimal) { run_case_file("multiply_divide_random.txt", 400); }

TEST(MultiplyDivide, LongRandomAgainstPythonDecimal) {
    const char *on = std::getenv("NUMBRA_LONG");
    if (!on || std::string(on) != "ON") GTEST_SKIP() << "set NUMBRA_LONG=ON (cmake -DNUMBRA_LONG_TESTS=ON)";
    run_case_file("multiply_divide_random_long.txt", 3000);
}
