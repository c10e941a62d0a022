// The circular functions and their inverses: accuracy against bc -l
// references (tests/data/trig_refs.txt, tools/gen_trig_refs.py) at four
// precisions, the quarter-turn and rotation counts of the worked examples,
// exact results, tiny and huge arguments, and every allocation failing in turn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "arith/number.h"
#include "arith/precision.h"
#include "functions/function_support.h"
#include "functions/saved_block.h"
#include "functions/trig_trace.h"
#include "platform/interrupt.h"
#include "support/calculator_fixture.h"

namespace {

// ---- the reference table --------------------------------------------------

struct RefCase {
    int line;
    std::string precisions;  // ",18,50,300,1075L,": where the case runs
    std::string func, arg, ref;
};

std::vector<RefCase> load_refs() {
    std::ifstream in(std::string(NUMBRA_TEST_DATA) + "/trig_refs.txt");
    std::vector<RefCase> cases;
    std::string text;
    for (int line = 1; std::getline(in, text); line++) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream words(text);
        RefCase c{line, "", "", "", ""};
        std::string where, arrow;
        words >> where >> c.func >> c.arg >> arrow >> c.ref;
        c.precisions = "," + where.substr(1) + ",";
        cases.push_back(c);
    }
    return cases;
}

const std::vector<RefCase> &refs() {
    static const std::vector<RefCase> all = load_refs();
    return all;
}

bool long_run() {
    const char *on = std::getenv("NUMBRA_LONG");
    return on && std::string(on) == "ON";
}

bool runs_at(const RefCase &c, int p) {
    std::string n = "," + std::to_string(p);
    return c.precisions.find(n + ",") != std::string::npos ||
           (long_run() && c.precisions.find(n + "L,") != std::string::npos);
}

struct AccuracyParam {
    const char *func;
    int precision;
};

void PrintTo(const AccuracyParam &p, std::ostream *os) { *os << p.func << " at " << p.precision; }

std::string param_name(const testing::TestParamInfo<AccuracyParam> &info) {
    return std::string(info.param.func) + "_" + std::to_string(info.param.precision);
}

}  // namespace

class TrigTest : public CalculatorTest {
  protected:
    // The top of the stack in stored form after typing `line`.
    std::string result_of(const std::string &line) {
        output_ = run(line);
        work_from_stack(stack_top, 0);
        return stored_form(0);
    }
    void at_precision(int p) { run(std::to_string(p) + " PREC"); }
};

class TrigAccuracy : public TrigTest, public testing::WithParamInterface<AccuracyParam> {};

TEST_P(TrigAccuracy, WithinTwoUnitsOfBc) {
    const AccuracyParam &param = GetParam();
    at_precision(param.precision);
    ASSERT_EQ(precision, param.precision);
    double worst = 0;
    std::string worst_arg;
    int cases = 0;
    for (const RefCase &c : refs()) {
        if (c.func != param.func) continue;
        if (!runs_at(c, param.precision)) continue;
        stack_top = -1;
        ASSERT_TRUE(push_number(c.arg)) << "trig_refs.txt line " << c.line;
        std::string got = result_of(c.func);
        ASSERT_EQ(output_, "") << "trig_refs.txt line " << c.line;
        double off = units_off(got, c.ref, param.precision);
        EXPECT_LE(off, 2.0) << "trig_refs.txt line " << c.line << ": " << c.func << " " << c.arg.substr(0, 40)
                            << "\n got " << got.substr(0, 60) << "...\n ref " << c.ref.substr(0, 60) << "...";
        if (off >= worst) worst = off, worst_arg = c.arg;
        cases++;
    }
    EXPECT_GT(cases, 0);
    std::printf("[ worst    ] %s at %d digits: %.3f units (%s), %d cases\n", param.func, param.precision, worst,
                worst_arg.substr(0, 30).c_str(), cases);
}

INSTANTIATE_TEST_SUITE_P(
    Refs, TrigAccuracy,
    testing::Values(AccuracyParam{"SIN", 18}, AccuracyParam{"SIN", 50}, AccuracyParam{"SIN", 300},
                    AccuracyParam{"SIN", 1075}, AccuracyParam{"COS", 18}, AccuracyParam{"COS", 50},
                    AccuracyParam{"COS", 300}, AccuracyParam{"COS", 1075}, AccuracyParam{"TAN", 18},
                    AccuracyParam{"TAN", 50}, AccuracyParam{"TAN", 300}, AccuracyParam{"TAN", 1075},
                    AccuracyParam{"ASIN", 18}, AccuracyParam{"ASIN", 50}, AccuracyParam{"ASIN", 300},
                    AccuracyParam{"ASIN", 1075}, AccuracyParam{"ACOS", 18}, AccuracyParam{"ACOS", 50},
                    AccuracyParam{"ACOS", 300}, AccuracyParam{"ACOS", 1075}, AccuracyParam{"ATAN", 18},
                    AccuracyParam{"ATAN", 50}, AccuracyParam{"ATAN", 300}, AccuracyParam{"ATAN", 1075}),
    param_name);

// ---- worked examples of the reduction and the rotations --------------------

TEST_F(TrigTest, QuarterTurnCountsOfTheWorkedExamples) {
    struct Row {
        const char *line;
        bool coarse;
        int fine_steps;
        int32_t quarter_turns;
        const char *result;
    } rows[] = {
        // 10 / (pi/2) = 6.37: q = 6, sine series of 0.5752220392... negated.
        {"10 SIN", true, 0, 6, "-0.544021110889369813e0"},
        {"10 COS", true, 0, 6, "-0.839071529076452452e0"},
        {"-10 SIN", true, 0, -6, "0.544021110889369813e0"},
        {"-10 COS", true, 0, -6, "-0.839071529076452452e0"},
        // One step: r = 1 - pi/2 = -0.5707963..., k = 1, the cosine series.
        {"1 SIN", false, 1, 1, "0.841470984807896506e0"},
        {"-1 SIN", false, 1, -1, "-0.841470984807896506e0"},
        {"-1 COS", false, 1, -1, "0.540302305868139717e0"},
        {"0.78 SIN", false, 0, 0, "0.703279419200410184e0"},
        {"0.7854 SIN", false, 1, 1, "0.707108079859473594e0"},
        {"0.7854 COS", false, 1, 1, "0.707105482511236306e0"},
        {"9.99 SIN", false, 6, 6, "-0.535603334614291149e0"},
        {"999999999 SIN", true, 1, 636619772, "-0.410137277280043754e0"},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(result_of(r.line), r.result) << r.line;
        EXPECT_EQ(trig_trace.coarse, r.coarse) << r.line;
        EXPECT_EQ(trig_trace.fine_steps, r.fine_steps) << r.line;
        EXPECT_EQ(trig_trace.quarter_turns, r.quarter_turns) << r.line;
        EXPECT_EQ(work_digits, precision + 9) << r.line;
    }
}

TEST_F(TrigTest, RotationCountsOfTheWorkedExamples) {
    struct Row {
        const char *line;
        int32_t thousandths;
        const char *result;
    } rows[] = {
        // Five turns of 0.1, two of 0.01, three of 0.001; remainder 0.0005987755...
        {"0.5 ASIN", 523, "0.523598775598298873e0"},
        {"0.5 ACOS", 523, "0.104719755119659774e1"},
        {"1 ATAN", 785, "0.785398163397448309e0"},
        {"2 ATAN", 463, "0.11071487177940905e1"},  // works on t = 0.5
        {"-2 ATAN", 463, "-0.11071487177940905e1"},
        // sqrt(1 - x^2) = 0.0998... below 0.1: the arccosine straight from
        // the core, nine turns of 0.01 and one more, not pi/2 - 1.4707...
        {"0.995 ACOS", 100, "0.100041713611540029e0"},
        {"0.9999999 ASIN", 1570, "0.157034911319566988e1"},
        {"1E100 ATAN", 0, "0.157079632679489661e1"},  // pi/2 less 1e-100: no rotations
    };
    for (const Row &r : rows) {
        EXPECT_EQ(result_of(r.line), r.result) << r.line;
        EXPECT_EQ(trig_trace.thousandths, r.thousandths) << r.line;
    }
}

TEST_F(TrigTest, ExactResults) {
    struct Row {
        const char *line, *result;
    } rows[] = {
        {"0 SIN", "0"},
        {"0 COS", "0.1e1"},
        {"0 TAN", "0"},
        {"0 ASIN", "0"},
        {"0 ATAN", "0"},
        {"0 ACOS", "0.157079632679489661e1"},
        {"1 ASIN", "0.157079632679489661e1"},
        {"-1 ASIN", "-0.157079632679489661e1"},
        {"1 ACOS", "0"},
        {"-1 ACOS", "0.314159265358979323e1"},
    };
    for (int p : {18, 1075}) {
        at_precision(p);
        for (const Row &r : rows) {
            std::string got = result_of(r.line);
            if (p == 18) {
                EXPECT_EQ(got, r.result) << r.line;
            } else if (std::string(r.result) == "0") {
                EXPECT_EQ(got, "0") << r.line << " at " << p;
            }
        }
    }
}

TEST_F(TrigTest, NoBlockForAZeroArgument) {
    ScopedValue fail_after(saved_block_fail_after, 0);  // any allocation would fail and print
    for (const char *line : {"0 SIN", "0 COS", "0 TAN", "0 ASIN", "0 ACOS", "0 ATAN", "1 ASIN", "-1 ACOS"})
        EXPECT_EQ(run(line), "") << line;
}

// Below 10^-499999999 the square of the argument underflows to zero: the sine
// series and the arctangent series must still give the argument, not zero.
TEST_F(TrigTest, TinyAndHugeArguments) {
    struct Row {
        const char *line, *result;
    } rows[] = {
        {"1E-600000000 SIN", "0.1e-599999999"},
        {"-1E-600000000 SIN", "-0.1e-599999999"},
        {"1E-600000000 COS", "0.1e1"},
        {"1E-600000000 TAN", "0.1e-599999999"},
        {"1E-600000000 ASIN", "0.1e-599999999"},
        {"-1E-600000000 ACOS", "0.157079632679489661e1"},
        {"1E-600000000 ATAN", "0.1e-599999999"},
        {"-1E-999999999 ATAN", "-0.1e-999999998"},
        {"1E-300 ASIN", "0.1e-299"},
        {"1E-300 ATAN", "0.1e-299"},
        {"1E999999999 ATAN", "0.157079632679489661e1"},
        {"-1E999999999 ATAN", "-0.157079632679489661e1"},
        {"1E600000000 ATAN", "0.157079632679489661e1"},
    };
    for (const Row &r : rows) EXPECT_EQ(result_of(r.line), r.result) << r.line;
}

TEST_F(TrigTest, FailuresLeaveTheStack) {
    struct Row {
        const char *operand, *command, *message;
    } rows[] = {
        {"1E9", "SIN", "** Overflow **\n"},
        {"-1E9", "COS", "** Overflow **\n"},
        {"1E9", "TAN", "** Overflow **\n"},
        {"2", "ASIN", "** Argument Invalid **\n"},
        {"-1.5", "ASIN", "** Argument Invalid **\n"},
        {"1.0000001", "ASIN", "** Argument Invalid **\n"},
        {"1.0000001", "ACOS", "** Argument Invalid **\n"},
        {"-10", "ACOS", "** Argument Invalid **\n"},
    };
    for (const Row &r : rows) {
        stack_top = -1;
        run(std::string("7 ") + r.operand);
        std::vector<std::string> before = stack_snapshot();
        EXPECT_EQ(run(r.command), r.message) << r.operand << " " << r.command;
        EXPECT_EQ(stack_snapshot(), before) << r.operand << " " << r.command;
        EXPECT_EQ(saved_blocks_live, 0);
    }
}

// pi/2 cut to 27 digits, stored at precision 27 and read at 18, is x with
// work_digits digits. Reduced by pi/2 at those same 27 digits it would leave
// r = 0, a cosine of exactly zero and "** Divide by zero **" from TAN; with
// the 16 further digits of pi/2 the reduction leaves 1.6397514420985e-27
// and the tangent is 6.09848526018...e26 (sixteen of the 27 digits of x
// cancel beyond the guard digits, so only the leading digits are checked).
TEST_F(TrigTest, NoZeroCosineAtAQuarterTurnCutToTheWorkingLength) {
    run("27 PREC 1.57079632679489661923132169 18 PREC");
    EXPECT_EQ(run("TAN"), "");
    work_from_stack(stack_top, 0);
    EXPECT_EQ(stored_form(0).substr(0, 15), "0.6098485260181");
    EXPECT_EQ(W0.exponent, 27);
    EXPECT_EQ(trig_trace.quarter_turns, 1);
    EXPECT_EQ(saved_blocks_live, 0);
}

// Operands reaching every allocating path: the sine alone, the coarse
// reduction, the tangent's two calls, the square roots of the inverse
// functions and the reciprocal of a large arctangent argument.
const char *const allocating_lines[] = {"0.5 SIN",  "12 SIN",    "12 COS",   "12 TAN", "0.5 ASIN",
                                        "0.5 ACOS", "-0.3 ASIN", "0.5 ATAN", "-3 ATAN"};

TEST_F(TrigTest, EveryAllocationFailingInTurn) {
    for (int p : {18, 300}) {
        for (const char *line : allocating_lines) {
            std::string operand(line, std::string(line).find(' '));
            const char *command = line + operand.size() + 1;
            int refused = 0;
            for (int k = 0;; k++) {
                ASSERT_LT(k, 20) << line;
                stack_top = -1;
                set_precision((int16_t)p);
                run("7 " + operand);
                std::vector<std::string> before = stack_snapshot();
                std::string out;
                bool hit;
                {
                    ScopedValue fail_after(saved_block_fail_after, k);
                    out = run(command);
                    hit = saved_block_fail_after == -1;
                }
                EXPECT_EQ(saved_blocks_live, 0) << line << " failing allocation " << k;
                EXPECT_EQ(precision, p) << line;
                EXPECT_EQ(work_digits, p + 9) << line;
                if (!hit) {
                    EXPECT_EQ(out, "") << line;
                    break;
                }
                refused++;
                EXPECT_EQ(out, "** Insufficient Memory **\n") << line << " failing allocation " << k;
                EXPECT_EQ(stack_snapshot(), before) << line << " failing allocation " << k;
            }
            EXPECT_GE(refused, 1) << line;
        }
    }
}

// An interrupt stops the computation in any multiplication or division: the
// blocks are released, the working length restored, the stack unchanged.
TEST_F(TrigTest, InterruptAtEveryCheck) {
    for (const char *line : allocating_lines) {
        std::string operand(line, std::string(line).find(' '));
        const char *command = line + operand.size() + 1;
        for (int64_t k = 0;; k++) {
            ASSERT_LT(k, 2000) << line;
            stack_top = -1;
            run("7 " + operand);
            std::vector<std::string> before = stack_snapshot();
            std::string out;
            bool stopped;
            {
                ScopedValue budget(interrupt_budget, k);
                out = run(command);
                stopped = interrupt_budget < 0 || out == "** Interrupted **\n";
            }
            EXPECT_EQ(saved_blocks_live, 0) << line << " interrupted after " << k;
            EXPECT_EQ(work_digits, precision + 9) << line;
            if (out == "") break;
            EXPECT_TRUE(stopped) << line;
            EXPECT_EQ(out, "** Interrupted **\n") << line << " interrupted after " << k;
            EXPECT_EQ(stack_snapshot(), before) << line << " interrupted after " << k;
        }
    }
}

// At precision 3 the reduction's 28 digits of pi/2 and the 37-position
// product n pi/2 exceed buffer_digits (29): the registers must still be
// normal afterwards. Values from bc -l: sin 999000000 = 0.80457...,
// cos 987000000 = 0.49109...
TEST_F(TrigTest, ReductionAtTheSmallestPrecision) {
    at_precision(3);
    EXPECT_EQ(result_of("9.99E8 SIN"), "0.804e0");
    EXPECT_EQ(result_of("-9.87E8 COS"), "0.491e0");
    for (int k = 0; k < 3; k++) EXPECT_TRUE(work_is_normal(k)) << k;
    EXPECT_EQ(work_digits, 12);
}
