// SINH COSH TANH ASINH ACOSH ATANH against the mpmath references of
// tests/data/hyperbolic_refs.txt (tools/gen_hyperbolic_refs.py): exact
// results exactly, the others within one unit of the true value cut to the
// precision, at precisions 3, 18, 50, 300 and 1075. NUMBRA_SHOW_UNITS=1
// prints every row's distance from the cut value. Then every message, and
// the stack after a failure.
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

struct HyperbolicRow {
    int line = 0;
    int precision = 0;
    std::string func, arg, value;
    bool exact = false;
};

void PrintTo(const HyperbolicRow &r, std::ostream *os) {
    *os << "line " << r.line << ": " << r.precision << " " << r.func << " " << r.arg;
}

std::vector<HyperbolicRow> load_rows() {
    std::vector<HyperbolicRow> rows;
    std::ifstream in(std::string(NUMBRA_TEST_DATA) + "/hyperbolic_refs.txt");
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        HyperbolicRow r;
        std::string relation;
        r.line = number;
        fields >> r.precision >> r.func >> r.arg >> relation >> r.value;
        r.exact = relation == "=";
        rows.push_back(r);
    }
    return rows;
}

// A reference "[-]0.DIGITSeE" cut to its first `precision` digits, as the
// true value cut to the precision.
std::string cut_reference(const std::string &value, int precision) {
    if (value == "0") return value;
    size_t point = value.find('.'), e = value.find('e');
    std::string digits = value.substr(point + 1, e - point - 1).substr(0, (size_t)precision);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (digits.empty()) return "0";
    return value.substr(0, point + 1) + digits + value.substr(e);
}

class HyperbolicAccuracy : public CalculatorTest, public ::testing::WithParamInterface<HyperbolicRow> {};

TEST_P(HyperbolicAccuracy, WithinOneUnitOfTheCutTrueValue) {
    const HyperbolicRow &r = GetParam();
    set_precision((int16_t)r.precision);
    ASSERT_EQ(run(r.arg), "");
    ASSERT_EQ(run(r.func), "") << r.func << " " << r.arg;
    ASSERT_EQ(stack_top, 0);
    work_from_stack(0, 0);
    std::string result = stored_form(0);
    double units = units_off(result, cut_reference(r.value, r.precision), r.precision);
    if (std::getenv("NUMBRA_SHOW_UNITS"))
        std::printf("UNITS %d %s %s %.3f %.3f\n", r.precision, r.func.c_str(), r.arg.c_str(), units,
                    units_off(result, r.value, r.precision));
    if (r.exact)
        EXPECT_EQ(result, r.value) << "line " << r.line;
    else
        EXPECT_LE(units, 1.0) << "line " << r.line << ": " << result << " vs " << r.value;
}

std::string row_name(const ::testing::TestParamInfo<HyperbolicRow> &info) {
    std::string name = info.param.func;
    for (char &c : name) c = (char)std::tolower((unsigned char)c);
    return name + "_p" + std::to_string(info.param.precision) + "_line" + std::to_string(info.param.line);
}

INSTANTIATE_TEST_SUITE_P(Refs, HyperbolicAccuracy, ::testing::ValuesIn(load_rows()), row_name);

class HyperbolicMessages : public CalculatorTest {};

}  // namespace

// Each refused argument prints its message and leaves the stack as it was,
// digits beyond the precision included; an empty stack does nothing.
TEST_F(HyperbolicMessages, RefusedArgumentsLeaveTheStackAsItWas) {
    const struct {
        const char *arg, *func, *message;
    } cases[] = {
        {"0.999", "ACOSH", "** Argument Invalid **\n"}, {"0", "ACOSH", "** Argument Invalid **\n"},
        {"-2", "ACOSH", "** Argument Invalid **\n"},    {"1", "ATANH", "** Argument Invalid **\n"},
        {"-1", "ATANH", "** Argument Invalid **\n"},    {"1.5", "ATANH", "** Argument Invalid **\n"},
        {"-1E20", "ATANH", "** Argument Invalid **\n"}, {"2302585094", "SINH", "** Overflow **\n"},
        {"-2302585094", "SINH", "** Overflow **\n"},    {"2302585094", "COSH", "** Overflow **\n"},
        {"-2302585094", "COSH", "** Overflow **\n"},    {"1E10", "SINH", "** Overflow **\n"},
        {"1E999999999", "COSH", "** Overflow **\n"},
    };
    for (const auto &c : cases) {
        run("CLST 30 PREC 1 3 / 18 PREC " + std::string(c.arg));
        std::string before = stack_record_form(0) + " " + stack_record_form(1);
        EXPECT_EQ(run(c.func), c.message) << c.arg << " " << c.func;
        EXPECT_EQ(stack_top, 1) << c.arg << " " << c.func;
        EXPECT_EQ(stack_record_form(0) + " " + stack_record_form(1), before) << c.arg << " " << c.func;
    }
    run("CLST");
    for (const char *func : {"SINH", "COSH", "TANH", "ASINH", "ACOSH", "ATANH"}) {
        EXPECT_EQ(run(func), "") << func;
        EXPECT_EQ(stack_top, -1) << func;
    }
}

// The functions work at a raised precision and put the user's back; a
// result is stored cut to the user's precision.
TEST_F(HyperbolicMessages, PrecisionIsPutBackAndResultsCut) {
    run("25 PREC");
    for (const char *func : {"SINH", "COSH", "TANH", "ASINH", "ACOSH", "ATANH"}) {
        run(std::string("CLST 0.75 ") + func);
        EXPECT_EQ(precision, 25) << func;
        EXPECT_EQ(work_digits, 34) << func;
        work_from_stack(0, 0);
        EXPECT_LE(W0.count, 25) << func;
    }
    run("-3 TANH 3 TANH +");
    EXPECT_EQ(stack_record_form(stack_top), "0") << "tanh is odd to the last digit";
}
