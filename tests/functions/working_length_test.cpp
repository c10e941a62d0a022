// The elementary functions at their working length: W2 as each routine
// leaves it, all work_digits digits before the cut to the precision, against
// the long references of tests/data/function_refs.txt and trig_refs.txt. The
// nine guard digits exist to absorb the routines' own errors; a series that
// stops early or a guard digit lost shows here long before it reaches a
// stored digit. Setting NUMBRA_SHOW_UNITS=1 prints every row's error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "arith/number.h"
#include "arith/precision.h"
#include "functions/function_support.h"
#include "functions/log_exp.h"
#include "functions/roots.h"
#include "functions/trig.h"
#include "support/calculator_fixture.h"

namespace {

int sine() { return work_sin_cos(0); }
int cosine() { return work_sin_cos(1); }
int arcsine() { return work_asin_acos(0); }
int arccosine() { return work_asin_acos(1); }

// How far W2 may lie from the true value, in units of its last working
// digit: about three times the worst error seen over the tables, so that a
// series stopped early or a guard digit lost shows, while the routines' own
// truncation errors pass. Where a routine's error grows with the argument by
// design, the bound grows with it: e^x powers e cut to work_digits to the
// integer part of x (a relative error of up to |x| units), and y^x carries
// the error of ln y times x and the |x| truncations of binary powering.
enum class Growth { none, with_x, with_x_ln_y };

struct Kernel {
    const char *func;
    int (*routine)();
    bool two_operands;  // base in W1, exponent in W0
    double units;
    Growth growth;
};

constexpr Kernel kernels[] = {
    {"SQRT", work_sqrt, false, 10, Growth::none},
    {"\\", work_reciprocal, false, 2, Growth::none},
    {"LN", work_ln, false, 1000, Growth::none},
    {"LOG", work_log10, false, 100, Growth::none},
    {"EXPE", work_exp, false, 100, Growth::with_x},
    {"EXP10", work_exp10, false, 250, Growth::none},
    {"^", work_power, true, 200, Growth::with_x_ln_y},
    {"SIN", sine, false, 300, Growth::none},
    {"COS", cosine, false, 300, Growth::none},
    {"TAN", work_tan, false, 1000, Growth::none},
    {"ASIN", arcsine, false, 120, Growth::none},
    {"ACOS", arccosine, false, 1000, Growth::none},
    {"ATAN", work_atan, false, 2500, Growth::none},
};

double allowed_units(const Kernel &k, const std::vector<std::string> &args) {
    double x = std::fabs(std::strtod(args.back().c_str(), nullptr));
    switch (k.growth) {
    case Growth::none:
        return k.units;
    case Growth::with_x:
        return k.units * (1 + x);
    case Growth::with_x_ln_y: {
        double y = std::fabs(std::strtod(args.front().c_str(), nullptr));
        double ln_y = y > 0 ? std::fabs(std::log(y)) : 0;
        return k.units * (1 + x * std::max(1.0, ln_y));
    }
    }
    return 0;
}

const Kernel *kernel_of(const std::string &func) {
    for (const Kernel &k : kernels)
        if (func == k.func) return &k;
    return nullptr;
}

struct Row {
    std::string source;  // file and line
    int precision = 0;
    std::string func;
    std::vector<std::string> args;
    std::string value;
};

void PrintTo(const Row &r, std::ostream *os) {
    *os << r.source << ": " << r.precision << " " << r.func;
    for (const std::string &a : r.args) *os << " " << a.substr(0, 40);
}

bool long_run() {
    const char *on = std::getenv("NUMBRA_LONG");
    return on && std::string(on) == "ON";
}

// function_refs.txt: "precision FUNC args... =|~ value"; FACT has no
// working-length result of its own (its products are exact until the cut).
void load_function_refs(std::vector<Row> &rows) {
    std::ifstream in(std::string(NUMBRA_TEST_DATA) + "/function_refs.txt");
    std::string text;
    for (int line = 1; std::getline(in, text); line++) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream words(text);
        Row r;
        r.source = "function_refs.txt line " + std::to_string(line);
        words >> r.precision >> r.func;
        for (std::string w; words >> w;) {
            if (w == "=" || w == "~") {
                words >> r.value;
                break;
            }
            r.args.push_back(w);
        }
        if (kernel_of(r.func)) rows.push_back(r);
    }
}

// trig_refs.txt: "@P,Q,... FUNC ARG -> REF", a precision ending in L only in the long run.
void load_trig_refs(std::vector<Row> &rows) {
    std::ifstream in(std::string(NUMBRA_TEST_DATA) + "/trig_refs.txt");
    std::string text;
    for (int line = 1; std::getline(in, text); line++) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream words(text);
        std::string where, arg, arrow;
        Row r;
        r.source = "trig_refs.txt line " + std::to_string(line);
        words >> where >> r.func >> arg >> arrow >> r.value;
        r.args = {arg};
        std::istringstream list(where.substr(1));
        for (std::string p; std::getline(list, p, ',');) {
            if (p.back() == 'L' && !long_run()) continue;
            r.precision = std::stoi(p);
            rows.push_back(r);
        }
    }
}

std::vector<Row> load_rows() {
    std::vector<Row> rows;
    load_function_refs(rows);
    load_trig_refs(rows);
    return rows;
}

class WorkingLength : public CalculatorTest, public ::testing::WithParamInterface<Row> {};

TEST_P(WorkingLength, GuardDigitsHoldTheReference) {
    const Row &r = GetParam();
    set_precision((int16_t)r.precision);
    const Kernel &k = *kernel_of(r.func);
    // The operands as a command finds them: stored at the precision, then
    // loaded into W0 (and the base into W1).
    for (const std::string &a : r.args) {
        ASSERT_TRUE(enter_w0(a)) << a;
        ASSERT_TRUE(stack_push_check());
        stack_top++;
        work_to_stack(0, stack_top);
    }
    work_from_stack(stack_top, 0);
    if (k.two_operands) work_from_stack(stack_top - 1, 1);
    ASSERT_EQ(k.routine(), 1);
    std::string w2 = register_form(2);
    double units = units_off(w2, r.value, work_digits);
    if (std::getenv("NUMBRA_SHOW_UNITS"))
        std::printf("WUNITS %d %s %s %.3f\n", r.precision, r.func.c_str(), r.args.back().substr(0, 30).c_str(),
                    units);
    EXPECT_LE(units, allowed_units(k, r.args)) << w2.substr(0, 60) << " vs " << r.value.substr(0, 60);
}

std::string row_name(const ::testing::TestParamInfo<Row> &info) {
    static const struct {
        const char *func, *name;
    } names[] = {{"\\", "reciprocal"}, {"^", "power"}};
    std::string name = info.param.func;
    for (const auto &n : names)
        if (info.param.func == n.func) name = n.name;
    std::string where = info.param.source.substr(0, info.param.source.find('_'));
    std::string line = info.param.source.substr(info.param.source.rfind(' ') + 1);
    return name + "_p" + std::to_string(info.param.precision) + "_" + where + line;
}

INSTANTIATE_TEST_SUITE_P(Refs, WorkingLength, ::testing::ValuesIn(load_rows()), row_name);

}  // namespace
