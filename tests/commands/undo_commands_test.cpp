// UNDO and REDO over whole lines: every change of the stack, the registers
// and the settings is taken back and put back exactly, lines that change
// nothing are no steps, the history reaches far back, and a line that
// changes more than the memory bound allows cannot be undone and keeps
// the journal within the bound.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "arith/number.h"
#include "commands/undo_commands.h"
#include "support/calculator_fixture.h"

namespace {

class Undo : public CalculatorTest {
  protected:
    // Everything UNDO puts back: the stack entries, the registers, the
    // record counts and every setting, as one comparable text.
    std::string state() {
        std::string s = "stack";
        for (int k = stack_top; k >= 0; k--) s += " [" + level_sci(k) + "]";
        s += "\nregisters";
        for (int32_t k = 0; k < register_file->record_count; k++)
            s += " " + std::string((const char *)record_fetch(register_file, k), 8 + precision);
        const Settings &t = settings;
        for (int v : {t.precision, t.work_digits, t.buffer_digits, t.fix_min_exponent, t.fix_max_exponent, t.sci_mode,
                      t.fix_decimals, t.CF, t.PF, t.cd_mode, t.be_mode, t.number_entered})
            s += " " + std::to_string(v);
        s += " counts " + std::to_string(stack_file->record_count) + " " + std::to_string(register_file->record_count);
        return s;
    }
};

}  // namespace

TEST_F(Undo, NothingToUndoOrRedoAtStartChangesNothing) {
    std::string before = state();
    EXPECT_EQ(run("UNDO"), "** Nothing to undo **\n");
    EXPECT_EQ(run("REDO"), "** Nothing to redo **\n");
    EXPECT_EQ(state(), before);
}

TEST_F(Undo, EachLineIsOneStepBackAndForth) {
    std::vector<std::string> states = {state()};
    for (const char *line : {"1 2", "+ 7 3 STO", "40 PREC 1 3 /", "SCI 12 CF 4 PF CD BE", "3 RCL * 5 FIX",
                             "CHS ABS CHS 1 ROLL", "CLRG CLST 18 PREC"}) {
        run(line);
        states.push_back(state());
    }
    for (size_t i = states.size() - 1; i > 0; i--) {
        EXPECT_EQ(run("UNDO"), "") << i;
        EXPECT_EQ(state(), states[i - 1]) << "after undoing line " << i;
    }
    EXPECT_EQ(run("UNDO"), "** Nothing to undo **\n");
    for (size_t i = 1; i < states.size(); i++) {
        EXPECT_EQ(run("REDO"), "") << i;
        EXPECT_EQ(state(), states[i]) << "after redoing line " << i;
    }
    EXPECT_EQ(run("REDO"), "** Nothing to redo **\n");
    EXPECT_EQ(undo_step_count(), (int)states.size() - 1);
}

TEST_F(Undo, LinesThatChangeNothingAreNoSteps) {
    run("5 6");
    ASSERT_EQ(undo_step_count(), 1);
    // An empty line, a listing, a copy dropped again, a register stored with
    // the value it holds, a failed command, a stack cleared and filled again
    // as it was, a bad word (only the entry flag changes).
    for (const char *line :
         {"", "   ", "SHOWS", "DUP DROP", "0 RCL 0 STO", "-1 SQRT DROP", "CLST 5 6", "DUP CHS CHS DROP", "xyz"}) {
        run(line);
        EXPECT_EQ(undo_step_count(), 1) << line;
    }
    run("UNDO");
    EXPECT_EQ(stack_top, -1);
}

TEST_F(Undo, ALineThatChangesOnlyTheEntryFlagIsNoStep) {
    run("7");
    run("SHOWS");
    EXPECT_EQ(undo_step_count(), 1);
    run("UNDO");
    EXPECT_EQ(stack_top, -1);
    EXPECT_EQ(number_entered, 0);
}

TEST_F(Undo, UndoWithinALineTakesBackThatLineFirst) {
    run("1 2");
    std::string before = state();
    run("3 4 5 UNDO");
    EXPECT_EQ(state(), before);
    run("REDO");
    EXPECT_EQ(level_sci(0), " 5.0 e0");
    EXPECT_EQ(stack_top, 4);
    run("UNDO UNDO");
    EXPECT_EQ(stack_top, -1);
    // A line that goes on after UNDO and changes something ends the redos.
    run("REDO 9");
    EXPECT_EQ(stack_top, 2);
    EXPECT_EQ(run("REDO"), "** Nothing to redo **\n");
}

TEST_F(Undo, AnUnchangedLineKeepsTheRedos) {
    run("1 2 +");
    run("UNDO");
    run("SHOWS");
    run("DUP DROP");
    EXPECT_EQ(run("REDO"), "");
    EXPECT_EQ(top_sci(), " 3.0 e0");
}

// Entries taken off the stack and written over out of sight (5 DROP writes
// the record above the top) come back as they were when UNDO brings the
// older stack back.
TEST_F(Undo, RecordsOutOfSightAreKeptForOlderSteps) {
    run("10 20 30");
    run("DROP DROP");
    run("5 DROP");
    run("6 7 DROP DROP");
    run("UNDO");
    EXPECT_EQ(stack_top, 2);
    EXPECT_EQ(level_sci(0), " 3.0 e1");
    EXPECT_EQ(level_sci(1), " 2.0 e1");
    EXPECT_EQ(level_sci(2), " 1.0 e1");
}

TEST_F(Undo, AHundredAndMoreLinesBack) {
    for (int i = 1; i <= 150; i++) run(std::to_string(i) + " " + std::to_string(i % 7) + " STO");
    run("CLRG");
    for (int i = 0; i < 140; i++) ASSERT_EQ(run("UNDO"), "") << i;
    // The CLRG and 139 lines before it are gone: the registers hold what
    // lines 1 to 11 stored.
    const char *expected[7] = {" 7.0 e0", " 8.0 e0", " 9.0 e0", " 1.0 e1", " 1.1 e1", " 5.0 e0", " 6.0 e0"};
    for (int r = 0; r < 7; r++) {
        run(std::to_string(r) + " RCL");
        EXPECT_EQ(top_sci(), expected[r]) << r;
    }
}

TEST_F(Undo, GrowthOfTheRegisterFileIsTakenBackAndRedone) {
    run("4 2 STO");
    struct stat st;
    ASSERT_EQ(stat("REG.VAR", &st), 0);
    off_t small = st.st_size;
    run("8 5000 STO");
    ASSERT_EQ(register_file->record_count, 5001);
    run("UNDO");
    EXPECT_EQ(register_file->record_count, 3);
    ASSERT_EQ(stat("REG.VAR", &st), 0);
    EXPECT_EQ(st.st_size, small);
    run("REDO 5000 RCL 2 RCL");
    EXPECT_EQ(level_sci(1), " 8.0 e0");
    EXPECT_EQ(level_sci(0), " 4.0 e0");
}

TEST_F(Undo, PrecisionAndDisplayComeBackWithTheDigitsTheyHad) {
    run("50 PREC 2 SQRT 1 STO");
    std::string at50 = state();
    run("18 PREC 1 RCL 1 STO 0 FIX");
    run("UNDO");
    EXPECT_EQ(state(), at50);
    EXPECT_EQ(precision, 50);
    run("REDO");
    EXPECT_EQ(precision, 18);
    EXPECT_EQ(fix_decimals, 0);
}

// A line touching a million registers: CLRG after a store into register
// 999999. The registers never stored are the file's template and are noted
// by index alone, and those CLRG leaves as they were are no change, so the
// line is a small step. At another precision CLRG rewrites every one of them
// (zeros to that precision): as a step the line would pass the bound, so it
// cannot be undone, says so once and drops the steps before it. The journal
// never holds more than the bound.
TEST_F(Undo, AMillionRegistersStayWithinTheMemoryBound) {
    run("1 2");
    EXPECT_EQ(run("5 999999 STO"), "");
    ASSERT_EQ(register_file->record_count, 1000000);
    EXPECT_EQ(run("CLRG"), "");
    EXPECT_LE(undo_memory_high_water(), undo_memory_bound / 8);
    EXPECT_LT(undo_memory_in_use(), (size_t)1 << 20);
    run("999999 RCL");
    EXPECT_EQ(top_sci(), " 0.0 e-1");
    run("UNDO UNDO");
    run("999999 RCL");
    EXPECT_EQ(top_sci(), " 5.0 e0");
    run("DROP");

    EXPECT_EQ(run("50 PREC CLRG"), "** Too many changes to undo; earlier lines can no longer be undone **\n");
    EXPECT_LE(undo_memory_high_water(), undo_memory_bound);
    EXPECT_LT(undo_memory_in_use(), (size_t)1 << 20);
    EXPECT_EQ(undo_step_count(), 0);
    EXPECT_EQ(run("UNDO"), "** Nothing to undo **\n");
    EXPECT_EQ(precision, 50);
    EXPECT_EQ(stack_top, 1);
    if (std::getenv("NUMBRA_SHOW_UNDO_MEMORY")) std::printf("UNDO MEMORY %zu\n", undo_memory_high_water());
}
