// Every elementary-function command against the independent reference
// values of tests/data/function_refs.txt (tools/gen_function_refs.py, from
// Python's decimal) and of sqrt_refs.txt (tools/gen_sqrt_refs.py, long
// operands, in integer arithmetic): exact results exactly, the others within 2 units of the
// last stored digit. Setting NUMBRA_SHOW_UNITS=1 prints every row's error.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>

#include "arith/number.h"
#include "arith/precision.h"
#include "functions/function_support.h"
#include "support/calculator_fixture.h"

namespace {

struct RefRow {
    int line = 0;
    int precision = 0;
    std::string func;
    std::vector<std::string> args;
    bool exact = false;
    std::string value;
};

void PrintTo(const RefRow &r, std::ostream *os) {
    *os << "line " << r.line << ": " << r.precision << " " << r.func;
    for (const std::string &a : r.args) *os << " " << a;
}

std::vector<RefRow> load_rows(const char *file) {
    std::vector<RefRow> rows;
    std::ifstream in(std::string(NUMBRA_TEST_DATA) + "/" + file);
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        RefRow r;
        r.line = number;
        fields >> r.precision >> r.func;
        for (std::string word; fields >> word;) {
            if (word == "=" || word == "~") {
                r.exact = word == "=";
                fields >> r.value;
                break;
            }
            r.args.push_back(word);
        }
        rows.push_back(r);
    }
    return rows;
}

class FunctionAccuracy : public CalculatorTest, public ::testing::WithParamInterface<RefRow> {};

TEST_P(FunctionAccuracy, AgreesWithTheReference) {
    const RefRow &r = GetParam();
    set_precision((int16_t)r.precision);
    std::string line;
    for (const std::string &a : r.args) line += a + " ";
    ASSERT_EQ(run(line), "");
    ASSERT_EQ(run(r.func), "") << r.func << " " << line;
    ASSERT_EQ(stack_top, 0);
    work_from_stack(0, 0);
    std::string result = stored_form(0);
    double units = units_off(result, r.value, r.precision);
    if (std::getenv("NUMBRA_SHOW_UNITS"))
        std::printf("UNITS %d %s %s %.3f\n", r.precision, r.func.c_str(), line.c_str(), units);
    if (r.exact) {
        EXPECT_EQ(result, r.value) << "line " << r.line;
    } else {
        EXPECT_LE(units, 2.0) << "line " << r.line << ": " << result << " vs " << r.value;
    }
}

std::string row_name(const ::testing::TestParamInfo<RefRow> &info) {
    static const struct {
        const char *func, *name;
    } names[] = {{"SQRT", "sqrt"}, {"\\", "reciprocal"}, {"FACT", "fact"},   {"LN", "ln"},
                 {"LOG", "log"},   {"EXPE", "expe"},     {"EXP10", "exp10"}, {"^", "power"}};
    std::string name = info.param.func;
    for (const auto &n : names)
        if (info.param.func == n.func) name = n.name;
    return name + "_p" + std::to_string(info.param.precision) + "_line" + std::to_string(info.param.line);
}

INSTANTIATE_TEST_SUITE_P(Refs, FunctionAccuracy, ::testing::ValuesIn(load_rows("function_refs.txt")), row_name);
// Square roots of long operands (tools/gen_sqrt_refs.py): more digits than
// the shortened working lengths of the first Newton steps hold.
INSTANTIATE_TEST_SUITE_P(LongSqrt, FunctionAccuracy, ::testing::ValuesIn(load_rows("sqrt_refs.txt")), row_name);

}  // namespace

// The measure itself, on differences worked out by hand.
TEST(UnitsOff, MeasuresInUnitsOfTheLastStoredDigit) {
    EXPECT_DOUBLE_EQ(units_off("0.123e1", "0.12300000e1", 3), 0.0);
    EXPECT_DOUBLE_EQ(units_off("0.124e1", "0.12300000e1", 3), 1.0);
    EXPECT_DOUBLE_EQ(units_off("0.122e1", "0.12350000e1", 3), 1.5);
    EXPECT_NEAR(units_off("0.1e1", "0.999999e0", 3), 0.001, 1e-12);
    // Either side of a power of ten the finer unit counts: 10^-3 here.
    EXPECT_NEAR(units_off("0.999e0", "0.1000001e1", 3), 1.001, 1e-9);
    EXPECT_NEAR(units_off("-0.5e-3", "-0.50000002e-3", 3), 2e-5, 1e-12);
    EXPECT_GT(units_off("-0.5e0", "0.5e0", 3), 1e100);
    EXPECT_GT(units_off("0.5e2", "0.5e0", 3), 1e100);
    EXPECT_DOUBLE_EQ(units_off("0", "0", 18), 0.0);
}
