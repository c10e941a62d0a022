// COMB PERM GCD LCM against the exact references of
// tests/data/combinatorics_refs.txt (tools/gen_combinatorics_refs.py, from
// Python's integers and mpmath): every result is the true value cut to the
// precision, digit for digit, at precisions 3, 18, 50, 300 and 1075. Then
// every message, and the stack after a failure.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>

#include "arith/number.h"
#include "arith/precision.h"
#include "support/calculator_fixture.h"

namespace {

// Each row of a reference file becomes its own parameterised test: it types two operands, runs the
// command and compares the single entry left on the stack with the reference, cut without rounding
// to the row's precision. A second fixture feeds the same commands arguments they must refuse, or
// too few, and checks both the printed message and the stack.
struct CombinatoricsRow {
    int line = 0;
    int precision = 0;
    std::string func, y, x, value;
};

void PrintTo(const CombinatoricsRow &r, std::ostream *os) {
    *os << "line " << r.line << ": " << r.precision << " " << r.y << " " << r.x << " " << r.func;
}

std::vector<CombinatoricsRow> load_rows() {
    std::vector<CombinatoricsRow> rows;
    std::ifstream in(std::string(NUMBRA_TEST_DATA) + "/combinatorics_refs.txt");
    std::string line, relation;
    // Skipped lines are counted too, so the number kept for a row is its real line in the data
    // file. If the file cannot be opened the loop never runs and the list is empty.
    for (int number = 1; std::getline(in, line); number++) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        CombinatoricsRow r;
        r.line = number;
        fields >> r.precision >> r.func >> r.y >> r.x >> relation >> r.value;
        rows.push_back(r);
    }
    return rows;
}

// "0.DIGITSeE" cut to its first `precision` digits.
std::string cut(const std::string &value, int precision) {
    // A bare 0 has no exponent to find, so the substr from e below would throw.
    if (value == "0") return value;
    size_t point = value.find('.'), e = value.find('e');
    std::string digits = value.substr(point + 1, e - point - 1).substr(0, (size_t)precision);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    // For example 0.1200345e3 at precision 4 keeps 1200, loses its trailing zeros and becomes
    // 0.12e3.
    return value.substr(0, point + 1) + digits + value.substr(e);
}

class CombinatoricsValues : public CalculatorTest, public ::testing::WithParamInterface<CombinatoricsRow> {};

TEST_P(CombinatoricsValues, AreTheTrueValueCut) {
    const CombinatoricsRow &r = GetParam();
    set_precision((int16_t)r.precision);
    ASSERT_EQ(run(r.y + " " + r.x), "");
    ASSERT_EQ(run(r.func), "");
    ASSERT_EQ(stack_top, 0);
    work_from_stack(0, 0);
    EXPECT_EQ(stored_form(0), cut(r.value, r.precision)) << "line " << r.line;
}

// gtest needs unique names of letters, digits and underscores; the line number separates rows with
// the same command and precision.
std::string row_name(const ::testing::TestParamInfo<CombinatoricsRow> &info) {
    std::string name = info.param.func;
    for (char &c : name) c = (char)std::tolower((unsigned char)c);
    return name + "_p" + std::to_string(info.param.precision) + "_line" + std::to_string(info.param.line);
}

INSTANTIATE_TEST_SUITE_P(Refs, CombinatoricsValues, ::testing::ValuesIn(load_rows()), row_name);

class CombinatoricsMessages : public CalculatorTest {};

}  // namespace

TEST_F(CombinatoricsMessages, RefusedArgumentsLeaveTheStackAsItWas) {
    // -2.5 is both negative and fractional yet expects the negative message, so the sign has to be
    // tested before integrality.
    const struct {
        const char *y, *x, *message;
    } cases[] = {
        {"-5", "2", "** Negative Argument **\n"},     {"5", "-2", "** Negative Argument **\n"},
        {"-2.5", "1", "** Negative Argument **\n"},   {"5.5", "2", "** Argument not Integer **\n"},
        {"5", "0.5", "** Argument not Integer **\n"}, {"1E-3", "0", "** Argument not Integer **\n"},
    };
    for (const char *func : {"COMB", "PERM", "GCD", "LCM"})
        for (const auto &c : cases) {
            // The 7 lies under the operands to show that a refused command leaves deeper entries
            // alone too.
            run(std::string("CLST 7 ") + c.y + " " + c.x);
            std::string before = stack_record_form(0) + stack_record_form(1) + stack_record_form(2);
            EXPECT_EQ(run(func), c.message) << c.y << " " << c.x << " " << func;
            EXPECT_EQ(stack_top, 2) << func;
            EXPECT_EQ(stack_record_form(0) + stack_record_form(1) + stack_record_form(2), before) << func;
        }
    // Results beyond the exponent range.
    for (const char *line : {"1E20 1E19 COMB", "1E12 1E11 COMB", "1E20 2000000000 PERM", "1E10 1E10 PERM",
                             "9E999999999 8E999999999 LCM"}) {
        // The LCM of the last pair is 72E999999999, or 0.72e1000000001, one power of ten past the
        // largest exponent.
        EXPECT_EQ(run(std::string("CLST ") + line), "** Overflow **\n") << line;
        EXPECT_EQ(stack_top, 1) << line;
    }
    for (const char *func : {"COMB", "PERM", "GCD", "LCM"}) {
        EXPECT_EQ(run(std::string("CLST 5 ") + func), "") << "one entry: nothing happens";
        EXPECT_EQ(stack_top, 0) << func;
    }
}
