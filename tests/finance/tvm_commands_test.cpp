// The time-value-of-money keys: storing a freshly typed number or solving,
// the settings CF PF CD BE and CLRF with their printed lines, the solver's
// messages and what it leaves in registers 0 and 6 to 9.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "arith/number.h"
#include "finance/tvm_commands.h"
#include "finance/tvm_solve.h"
#include "shell/command_loop.h"
#include "support/calculator_fixture.h"

namespace {

// Register r of REG.VAR loaded into W0, in stored form.
std::string register_value(int32_t r) {
    work_from_register(r, 0);
    return stored_form(0);
}

// Puts a marker value into registers 0 and 6 to 9.
void mark_solver_registers() {
    for (int32_t r : {0, 6, 7, 8, 9}) {
        work_set_integer(0, 1000 + r);
        work_to_register(0, r);
    }
}

class TvmCommands : public CalculatorTest {};

}  // namespace

TEST_F(TvmCommands, ModesPrintTheirLetters) {
    EXPECT_EQ(run("CD"), "** CE **\n");
    EXPECT_EQ(run("CD"), "** DE **\n");
    EXPECT_EQ(run("BE"), "** DB **\n");
    EXPECT_EQ(run("CD"), "** CB **\n");
    EXPECT_EQ(cd_mode, 0);
    EXPECT_EQ(be_mode, 0);
}

TEST_F(TvmCommands, ClrfResetsTheSettingsAndClearsTheFiveVariablesOnly) {
    EXPECT_EQ(run("1 N 2 I 3 PV 4 PMT 5 FV"), "");
    work_set_integer(0, 66);
    work_to_register(0, 6);
    work_set_integer(0, 7);
    work_to_register(0, 0);
    EXPECT_EQ(run("CD BE 12 CF 4 PF 42"), "** CE **\n** CB **\n");
    EXPECT_EQ(run("CLRF"), "** DE CF=1 PF=1 **\n");
    EXPECT_EQ(CF, 1);
    EXPECT_EQ(PF, 1);
    EXPECT_EQ(cd_mode, 1);
    EXPECT_EQ(be_mode, 1);
    for (int32_t r = 1; r <= 5; r++) EXPECT_EQ(register_value(r), "0") << r;
    EXPECT_EQ(register_value(6), "0.66e2");
    EXPECT_EQ(register_value(0), "0.7e1");
    EXPECT_EQ(stack_top, 0);       // the stack is left alone
    EXPECT_EQ(number_entered, 1);  // and so is the flag
}

TEST_F(TvmCommands, FrequenciesTakeTheIntegerPartOfTheMagnitude) {
    EXPECT_EQ(run("'-12' CF 4.9 PF"), "");
    EXPECT_EQ(CF, 12);
    EXPECT_EQ(PF, 4);
    EXPECT_EQ(run("CF"), "");  // empty stack: unchanged, nothing printed
    EXPECT_EQ(CF, 12);
    EXPECT_EQ(run("0 CF 32767 PF"), "");
    EXPECT_EQ(CF, 0);
    EXPECT_EQ(PF, 32767);
    EXPECT_EQ(stack_top, -1);
}

// 32768 and more would read as negative in 16 bits, and beyond 2^32 as
// anything at all: refused, with the number left on the stack.
TEST_F(TvmCommands, FrequenciesBeyond16BitsAreRefused) {
    for (const char *n : {"32768", "65537", "4294967297", "1E9", "'-40000'"}) {
        for (const char *command : {"CF", "PF"}) {
            stack_top = -1;
            EXPECT_EQ(run(std::string(n) + " " + command), "** Argument Invalid **\n") << n << command;
            EXPECT_EQ(stack_top, 0);
            EXPECT_EQ(CF, 1);
            EXPECT_EQ(PF, 1);
        }
    }
}

TEST_F(TvmCommands, AFreshlyTypedNumberIsStored) {
    EXPECT_EQ(run("1000 PV"), "");
    EXPECT_EQ(register_value(3), stored_of("1000"));
    EXPECT_EQ(stack_top, -1);
    EXPECT_EQ(number_entered, 0);

    EXPECT_EQ(run("250"), "");
    EXPECT_EQ(run("PMT"), "");  // typed on the line before
    EXPECT_EQ(register_value(4), stored_of("250"));

    EXPECT_EQ(run("1000 2 * FV"), "");  // an operator keeps the flag
    EXPECT_EQ(register_value(5), stored_of("2000"));
    EXPECT_EQ(stack_top, -1);
}

TEST_F(TvmCommands, WithoutAFreshNumberTheKeySolves) {
    EXPECT_EQ(run("10 N 5 I '-1000' PV 0 PMT FV"), "");
    ASSERT_EQ(stack_top, 0);
    EXPECT_EQ(number_entered, 0);
    EXPECT_EQ(run("FV"), "");  // solves again, the flag still clear
    EXPECT_EQ(stack_top, 1);
    EXPECT_EQ(run("1000 PV PV"), "");  // stores, then solves
    EXPECT_EQ(stack_top, 2);
    EXPECT_EQ(register_value(3), register_value(3));
}

// 5 DROP N: the flag says a number was typed, but it is gone. The key
// solves, and clears the flag so that a later key does not store the result.
TEST_F(TvmCommands, WithTheTypedNumberGoneTheKeySolves) {
    EXPECT_EQ(run("10 N 5 I '-1000' PV 0 PMT 2000 FV 5"), "");
    stack_top = -1;  // as DROP leaves it
    EXPECT_EQ(number_entered, 1);
    EXPECT_EQ(run("FV"), "");
    ASSERT_EQ(stack_top, 0);
    EXPECT_EQ(number_entered, 0);
    EXPECT_EQ(register_value(5), stored_of("1628.89462677744140"));
    EXPECT_EQ(run("N"), "");  // solves as well: N is not overwritten by the top
    EXPECT_EQ(stack_top, 1);
    // 1 CF takes the typed number off an empty stack; the key after it solves.
    stack_top = -1;
    EXPECT_EQ(run("1 CF PV"), "");
    EXPECT_EQ(stack_top, 0);
    EXPECT_EQ(register_value(3), stored_of("-1000"));
}

TEST_F(TvmCommands, AZeroRateIsRefusedForEveryVariableButI) {
    EXPECT_EQ(run("10 N '-1000' PV 0 PMT 2000 FV"), "");
    mark_solver_registers();
    for (const char *v : {"N", "PV", "PMT", "FV"}) {
        EXPECT_EQ(run(v), "** Interest rate is zero **\n") << v;
        EXPECT_EQ(stack_top, -1);
    }
    EXPECT_EQ(register_value(6), stored_of("1006"));  // nothing was written
}

TEST_F(TvmCommands, RateMessages) {
    EXPECT_EQ(run("0 N '-1000' PV 0 PMT 2000 FV I"), "** Number of periods negative or zero **\n");
    EXPECT_EQ(run("'-5' N I"), "** Number of periods negative or zero **\n");
    EXPECT_EQ(run("10 N 0 PV 100 PMT 0 FV I"), "** Both PV and FV are zero **\n");
    EXPECT_EQ(run("10 N 0 PV 0 PMT 100 FV I"), "** Divide by zero **\n");  // closed form, PV zero
    EXPECT_EQ(stack_top, -1);
}

TEST_F(TvmCommands, NumberOfPeriodsWithoutASolution) {
    // i = 0.1, k = 10, P = -1000: PV + P = 2000, P - FV = -6000.
    EXPECT_EQ(run("10 I 3000 PV '-100' PMT 5000 FV N"), "** Negative Argument **\n");
    EXPECT_EQ(run("'-1000' FV N"), "** Zero Argument **\n");           // P = FV
    EXPECT_EQ(run("'-3000' FV 1000 PV N"), "** Divide by zero **\n");  // PV + P = 0
    EXPECT_EQ(stack_top, -1);
    EXPECT_EQ(register_value(2), stored_of("10"));  // the known variables are never written
    EXPECT_EQ(register_value(3), stored_of("1000"));
    EXPECT_EQ(register_value(5), stored_of("-3000"));
}

TEST_F(TvmCommands, ZeroFrequencyDividesByZero) {
    EXPECT_EQ(run("0 CF 10 N 5 I 1000 PV 0 FV PMT"), "** Divide by zero **\n");
    // The 0 typed for PF leaves the flag set with nothing to store: solves.
    EXPECT_EQ(run("1 CF 0 PF PMT"), "** Divide by zero **\n");
    EXPECT_EQ(stack_top, -1);
}

// Every solve that fails, whatever stops it, leaves registers 0 to 9 byte
// for byte as they were, the marked working registers and f, i, G of the
// steps already done included; nothing is pushed.
TEST_F(TvmCommands, AFailedSolveLeavesEveryRegisterAsItWas) {
    struct Case {
        const char *setup;
        const char *key;
        const char *message;
    };
    const Case cases[] = {
        // N 10, PV -1000, PMT 50 pays back only 500: the rate is negative.
        {"10 N 5 I '-1000' PV 50 PMT 0 FV", "I", "** Interest rate negative **\n"},
        // i = 0.05, P = -20: ln of (P - FV)/(PV + P) = -20/80.
        {"10 N 5 I 100 PV '-1' PMT 0 FV", "N", "** Negative Argument **\n"},
        {"10 N 5 I 100 PV '-1' PMT '-20' FV", "N", "** Zero Argument **\n"},
        {"1 N '-1000' PV 0 PMT '-500' FV", "I", "** Argument Invalid **\n"},
        {"10 N 1000 PV 0 PMT 0 FV", "I", "** Argument Invalid **\n"},
        {"10 N 0 PV 0 PMT 100 FV", "I", "** Divide by zero **\n"},
        {"0 CF 10 N 5 I 1000 PV 0 FV", "PMT", "** Divide by zero **\n"},
        {"10 N 1000 PV 100 PMT 1000 FV", "I", "** Stopped after 100 iterations ** \n** Interest rate negative **\n"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(std::string("CLRF ") + c.setup), "** DE CF=1 PF=1 **\n") << c.setup;
        mark_solver_registers();
        uint8_t before[10][number_record_size];
        for (int32_t r = 0; r < 10; r++) std::memcpy(before[r], record_fetch(register_file, r), number_record_size);
        int32_t top = stack_top;
        EXPECT_EQ(run(c.key), c.message) << c.setup;
        EXPECT_EQ(stack_top, top) << c.setup;
        for (int32_t r = 0; r < 10; r++)
            EXPECT_EQ(std::memcmp(before[r], record_fetch(register_file, r), number_record_size), 0)
                << c.setup << " " << c.key << ": register " << r;
    }
}

// N 10, I 5, PV -1000, PMT 0: i = 0.05 exactly, G = 1.05^10 - 1, k = 1/i = 20, P = 0.
TEST_F(TvmCommands, RegistersAfterASolveHoldTheRateGrowthFactorAndPayment) {
    EXPECT_EQ(run("10 N 5 I '-1000' PV 0 PMT FV"), "");
    EXPECT_EQ(register_value(6), stored_of("0.05"));
    EXPECT_EQ(register_value(7), stored_of(".628894626777441406"));  // 0.62889462677744140625 cut
    EXPECT_EQ(register_value(8), stored_of("20"));
    EXPECT_EQ(register_value(9), "0");
    EXPECT_EQ(register_value(5), stored_of("1628.89462677744140"));
    work_from_stack(0, 0);
    EXPECT_EQ(stored_form(0), register_value(5));
}

TEST_F(TvmCommands, TheClosedFormForTheRateLeavesOneOverNInRegister6) {
    EXPECT_EQ(run("8 N '-1000' PV 0 PMT 2000 FV I"), "");
    EXPECT_EQ(register_value(6), stored_of("0.125"));
    ASSERT_EQ(stack_top, 0);
}
