// The time-value-of-money solver against an independent solution of its
// equation (tools/gen_tvm_refs.py, Python's decimal at 60 digits): closed
// forms and Newton's iteration, discrete and continuous compounding, end and
// beginning payments, unequal CF and PF, flows of both signs. Every solve
// must agree to a relative error of 1e-14 at the default precision, except
// where the row allows more: with discrete compounding the solver keeps
// 1 + I/100/CF, and 1 + i on the way back to I, in a register at 18 digits,
// which holds fewer than 15 digits of a rate below about 1e-3 (daily
// compounding, weekly payments); the generator bounds what that costs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "arith/add_subtract.h"
#include "arith/divide.h"
#include "arith/number.h"
#include "finance/tvm_solve.h"
#include "io/number_entry.h"
#include "support/calculator_fixture.h"

namespace {

const char *const variable_names[] = {"N", "I", "PV", "PMT", "FV"};

struct TvmCase {
    int line;
    std::string sought, cf, pf, cd, be;
    std::string values[5];  // N I PV PMT FV, "?" for the sought one
    std::string result;
    long double tolerance;
};

std::vector<TvmCase> load_tvm_cases() {
    std::ifstream in(std::string(NUMBRA_TEST_DATA) + "/tvm_cases.txt");
    std::vector<TvmCase> cases;
    std::string text;
    for (int line = 1; std::getline(in, text); line++) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream fields(text);
        TvmCase c;
        c.line = line;
        std::string arrow;
        fields >> c.sought >> c.cf >> c.pf >> c.cd >> c.be;
        for (std::string &v : c.values) fields >> v;
        fields >> arrow >> c.result >> c.tolerance;
        cases.push_back(c);
    }
    return cases;
}

long double value_of(int k) {
    const WorkRegister &w = work_register(k);
    long double v = 0;
    for (int i = 0; i < w.count; i++) v = v * 10 + w.digits[i];
    v *= std::pow(10.0L, (long double)(w.exponent - w.count));
    return w.sign == sign_minus ? -v : v;
}

class TvmSolver : public CalculatorTest {
  protected:
    // Sets up the case from CLRF on and solves it; the result is left in W0
    // (from the stack) and in W1 (from the sought variable's register).
    void solve_case(const TvmCase &c) {
        stack_top = -1;
        EXPECT_EQ(run("CLRF"), "** DE CF=1 PF=1 **\n");
        EXPECT_EQ(run(c.cf + " CF " + c.pf + " PF"), "");
        if (c.cd == "C") {
            EXPECT_EQ(run("CD"), "** CE **\n");
        }
        if (c.be == "B") {
            EXPECT_EQ(run("BE"), c.cd == "C" ? "** CB **\n" : "** DB **\n");
        }
        for (int v = 0; v < 5; v++) {
            if (c.values[v] != "?") {
                EXPECT_EQ(run("'" + c.values[v] + "' " + variable_names[v]), "");
            }
        }
        ASSERT_EQ(stack_top, -1);
        EXPECT_EQ(run(c.sought), "");
        ASSERT_EQ(stack_top, 0);
        int reg = 1;
        while (c.sought != variable_names[reg - 1]) reg++;
        work_from_register(reg, 1);
        work_from_stack(0, 0);
    }
};

}  // namespace

TEST_F(TvmSolver, AgreesWithTheEquationSolvedIndependently) {
    std::vector<TvmCase> cases = load_tvm_cases();
    ASSERT_GT(cases.size(), 150u);
    long double worst = 0, worst_of_bound = 0;
    int wider = 0;
    for (const TvmCase &c : cases) {
        SCOPED_TRACE("tvm_cases.txt line " + std::to_string(c.line));
        solve_case(c);
        // The result is in the sought variable's register as well.
        EXPECT_EQ(stored_form(1), stored_form(0));
        long double got = value_of(0);
        long double want = std::strtold(c.result.c_str(), nullptr);
        long double error = std::fabs(got - want) / std::fabs(want);
        EXPECT_LE(error, c.tolerance) << c.sought << " = " << (double)got << ", want " << c.result;
        if (error > worst) worst = error;
        if (error / c.tolerance > worst_of_bound) worst_of_bound = error / c.tolerance;
        if (c.tolerance > 1e-14L) wider++;
    }
    std::printf(
        "%zu cases, %d with a bound above 1e-14; largest relative error %.3Lg, "
        "largest fraction of its bound %.3Lg\n",
        cases.size(), wider, worst, worst_of_bound);
}

// At 40 digits the 18-digit losses are gone: every case must agree with the
// 30 digits of its reference to within 1e-26, whatever its bound at 18.
TEST_F(TvmSolver, AtFortyDigitsAgreesToTheReferencesLastDigits) {
    std::vector<TvmCase> cases = load_tvm_cases();
    EXPECT_EQ(run("40 PREC"), "");
    int32_t worst_exponent = -1000;
    for (const TvmCase &c : cases) {
        SCOPED_TRACE("tvm_cases.txt line " + std::to_string(c.line));
        solve_case(c);
        work_copy(0, 1);
        ASSERT_TRUE(enter_w0(c.result)) << c.result;
        ASSERT_EQ(work_subtract(), 1);  // W2 = result - reference
        if (W2.count == 0) continue;
        work_copy(2, 1);
        ASSERT_TRUE(enter_w0(c.result));
        ASSERT_EQ(work_divide(), 1);
        EXPECT_LE(W2.exponent, -26) << c.sought << " off by " << stored_form(2) << " relative";
        if (W2.exponent > worst_exponent) worst_exponent = W2.exponent;
    }
    std::printf("largest relative error at 40 digits below 1e%d\n", (int)worst_exponent);
}
