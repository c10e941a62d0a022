// The elementary functions at their working length: W2 as each routine
// leaves it, all work_digits digits before the cut to the precision, against
// the long references of tests/data/function_refs.txt and trig_refs.txt, and
// of working_refs.txt (tools/gen_working_refs.py), whose arguments make the
// result a series alone, and the square roots of long operands of
// sqrt_refs.txt (tools/gen_sqrt_refs.py). The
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
#include "functions/circular.h"
#include "functions/exponential.h"
#include "functions/function_support.h"
#include "functions/inverse_circular.h"
#include "functions/logarithm.h"
#include "functions/power.h"
#include "functions/roots.h"
#include "support/calculator_fixture.h"

namespace {

int sine() { return work_sin_cos(0); }
int cosine() { return work_sin_cos(1); }
int arcsine() { return work_asin_acos(0); }
int arccosine() { return work_asin_acos(1); }

// How far W2 may lie from the true value, in units of its last working
// digit: A + k work_digits, times a growth factor where the routine's error
// grows with the argument by design. Each truncated operation errs by less
// than a unit of its own last digit, and a series or a loop takes a number
// of them that grows with the working length; A and k are about two and a
// half times what the tables show, so that a series stopped early or a
// guard digit lost shows while the routines' own truncation passes.
//  - e^x powers e cut to work_digits to the integer part of x: a relative
//    error of up to |x| units;
//  - y^x carries the error of ln y times x and the |x| truncations of
//    binary powering;
//  - ln x adds ln m, the logarithms of the reduction factors and a ln 10
//    (together below (|a| + 2) ln 10 for x = m 10^a): their units weigh
//    that many times more in a small ln x. Without a reduction (x within
//    2 x 10^-5 of 1) the series alone is the result.
enum class Growth { none, with_x, with_x_ln_y, ln_summands };

struct Kernel {
    const char *func;
    int (*routine)();
    bool two_operands;  // base in W1, exponent in W0
    double a, k;
    Growth growth;
};

constexpr Kernel kernels[] = {
    {"SQRT", work_sqrt, false, 10, 0, Growth::none},        {"\\", work_reciprocal, false, 2, 0, Growth::none},
    {"LN", work_ln, false, 20, 0.2, Growth::ln_summands},   {"LOG", work_log10, false, 20, 0.1, Growth::ln_summands},
    {"EXPE", work_exp, false, 40, 0.1, Growth::with_x},     {"EXP10", work_exp10, false, 150, 0.2, Growth::none},
    {"^", work_power, true, 100, 0.1, Growth::with_x_ln_y}, {"SIN", sine, false, 20, 0.3, Growth::none},
    {"COS", cosine, false, 20, 0.3, Growth::none},          {"TAN", work_tan, false, 40, 1.0, Growth::none},
    {"ASIN", arcsine, false, 30, 2.0, Growth::none},        {"ACOS", arccosine, false, 20, 0.8, Growth::none},
    {"ATAN", work_atan, false, 30, 2.0, Growth::none},
};

// The factor by which a routine's error grows with its operands (typed numbers).
double growth(Growth g, const std::vector<std::string> &args) {
    double x = std::strtod(args.back().c_str(), nullptr);
    switch (g) {
    case Growth::none: return 1;
    case Growth::with_x: return 1 + std::fabs(x);
    case Growth::with_x_ln_y: {
        double y = std::fabs(std::strtod(args.front().c_str(), nullptr));
        double ln_y = y > 0 ? std::fabs(std::log(y)) : 0;
        return 1 + std::fabs(x) * std::max(1.0, ln_y);
    }
    case Growth::ln_summands: {
        if (x >= 0.99998 && x < 1.00002) return 1;
        // x = m 10^a, read from the typed number: a double holds it only
        // between 10^-308 and 10^308.
        std::string t = args.back();
        size_t e = t.find_first_of("eE");
        long shift = e == std::string::npos ? 0 : std::stol(t.substr(e + 1));
        double m = std::strtod(t.substr(0, e).c_str(), nullptr);
        double a = std::floor(std::log10(m)) + (double)shift;
        double ln_x = std::log(m) + (double)shift * std::log(10.0);
        return 1 + (std::fabs(a) + 2) * std::log(10.0) / std::fabs(ln_x);
    }
    }
    return 1;
}

double allowed_units(const Kernel &k, const std::vector<std::string> &args) {
    return (k.a + k.k * work_digits) * growth(k.growth, args);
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

// function_refs.txt and working_refs.txt: "precision FUNC args... =|~ value";
// FACT has no working-length result of its own (its products are exact
// until the cut).
void load_function_refs(const std::string &file, std::vector<Row> &rows) {
    std::ifstream in(std::string(NUMBRA_TEST_DATA) + "/" + file);
    std::string text;
    for (int line = 1; std::getline(in, text); line++) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream words(text);
        Row r;
        r.source = file + " line " + std::to_string(line);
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
    load_function_refs("function_refs.txt", rows);
    load_trig_refs(rows);
    load_function_refs("working_refs.txt", rows);
    load_function_refs("sqrt_refs.txt", rows);
    return rows;
}

class WorkingLength : public CalculatorTest, public ::testing::WithParamInterface<Row> {};

TEST_P(WorkingLength, GuardDigitsHoldTheReference) {
    const Row &r = GetParam();
    set_precision((int16_t)r.precision);
    const Kernel &k = *kernel_of(r.func);
    // The operands as a command finds them: stored at the precision, then
    // loaded into W0 (and the base into W1).
    if (!k.two_operands && r.args.size() > 1) {
        // An operand too long for one word, typed as a sum of pieces.
        std::string line;
        for (const std::string &a : r.args) line += a + " ";
        ASSERT_EQ(run(line), "") << line.substr(0, 60);
        ASSERT_EQ(stack_top, 0);
    } else {
        for (const std::string &a : r.args) ASSERT_TRUE(push_number(a)) << a;
    }
    work_from_stack(stack_top, 0);
    if (k.two_operands) work_from_stack(stack_top - 1, 1);
    ASSERT_EQ(k.routine(), 1);
    std::string w2 = register_form(2);
    double units = units_off(w2, r.value, work_digits);
    if (std::getenv("NUMBRA_SHOW_UNITS"))
        std::printf("WUNITS %d %s %s %s %.3f\n", r.precision, r.func.c_str(),
                    k.two_operands ? r.args.front().c_str() : "-", r.args.back().c_str(), units);
    EXPECT_LE(units, allowed_units(k, r.args)) << w2.substr(0, 60) << " vs " << r.value.substr(0, 60);
}

std::string row_name(const ::testing::TestParamInfo<Row> &info) {
    static const struct { const char *func, *name; } names[] = {{"\\", "reciprocal"}, {"^", "power"}};
    std::string name = info.param.func;
    for (const auto &n : names)
        if (info.param.func == n.func) name = n.name;
    std::string where = info.param.source.substr(0, info.param.source.find('_'));
    std::string line = info.param.source.substr(info.param.source.rfind(' ') + 1);
    return name + "_p" + std::to_string(info.param.precision) + "_" + where + line;
}

INSTANTIATE_TEST_SUITE_P(Refs, WorkingLength, ::testing::ValuesIn(load_rows()), row_name);

}  // namespace
