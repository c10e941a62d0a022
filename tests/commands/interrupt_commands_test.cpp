// Commands stopped by an interrupt request part-way: each prints
// "** Interrupted **" and leaves every stack entry, every register and the
// length of REG.VAR byte for byte as they were before the command; run again
// without the request, the same command completes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "arith/number.h"
#include "platform/interrupt.h"
#include "support/calculator_fixture.h"

namespace {

struct Snapshot {
    int32_t stack_top;
    int32_t register_count;
    long register_file_size;
    std::vector<std::string> stack;      // raw bytes of records 0 ... stack_top
    std::vector<std::string> registers;  // raw bytes of every register record
    bool operator==(const Snapshot &) const = default;
};

long file_size(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 ? (long)st.st_size : -1;
}

std::string record_bytes(RecordFile *file, int32_t k) {
    const uint8_t *r = record_fetch(file, k);
    return std::string((const char *)r, file->record_size);
}

Snapshot snapshot() {
    Snapshot s{stack_top, register_file->record_count, file_size("REG.VAR"), {}, {}};
    for (int32_t i = 0; i <= stack_top; i++) s.stack.push_back(record_bytes(stack_file, i));
    for (int32_t k = 0; k < register_file->record_count; k++) s.registers.push_back(record_bytes(register_file, k));
    return s;
}

struct InterruptCase {
    const char *name;
    const char *setup;    // lines run first, one per '\n'
    const char *command;  // the line that is interrupted
    int64_t budget;       // checks that pass before the interrupt
    const char *after;    // the top of the stack once the command has run uninterrupted, if checked
};

void PrintTo(const InterruptCase &c, std::ostream *os) { *os << c.name; }

class InterruptedCommand : public CalculatorTest, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(InterruptedCommand, LeavesStackAndRegistersAsBefore) {
    const InterruptCase &c = GetParam();
    std::string setup = c.setup;
    for (size_t at = 0; at < setup.size();) {
        size_t end = setup.find('\n', at);
        if (end == std::string::npos) end = setup.size();
        run(setup.substr(at, end - at));
        at = end + 1;
    }
    Snapshot before = snapshot();
    std::string out;
    {
        ScopedValue budget(interrupt_budget, c.budget);
        out = run(c.command);
    }
    EXPECT_NE(out.find("** Interrupted **\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("** Interrupted **"), out.rfind("** Interrupted **")) << "reported once: " << out;
    EXPECT_TRUE(snapshot() == before);
    // The next line runs normally and the command itself still works.
    out = run(c.command);
    EXPECT_EQ(out.find("**"), std::string::npos) << out;
    if (c.after) {
        EXPECT_EQ(top_sci(), c.after);
    }
}

const InterruptCase interrupt_cases[] = {
    // A deep ROLL stopped after two of its five moves is rolled back.
    {"Roll", "1 2 3 4 5 6 5", "ROLL", 2, " 1.0 e0"},
    // RCLM stopped after one push; the control number is back on top.
    {"Rclm", "11 1 STO 22 2 STO 33 3 STO\n44 1.003", "RCLM", 1, " 1.1 e1"},
    {"View", "9 5 STO 5 1.003", "VIEW", 1, " 5.0 e0"},
    {"Stom", "1 2 3 1.003", "STOM", 0, "(none)"},
    // Growing REG.VAR to a high register: the file is cut back to its length.
    {"RclGrowth", "7 3 STO 5 70000", "RCL", 3, " 0.0 e-1"},
    {"StoGrowth", "7 3 STO 5 70000", "STO", 3, "(none)"},
    {"GrowthAtTheFirstBatch", "5 70000", "RCL", 0, " 0.0 e-1"},
    // The factorial loop stops in a multiplication; the argument stays.
    {"Factorial", "40 PREC 1 2 300", "FACT", 20, " 3.06057 51221 64406 36035 37046 12972 68629 3885 e614"},
    {"Shows", "1 2 3", "SHOWS", 1, " 3.0 e0"},
    // The solver writes registers 0 to 9 on its way; they are put back.
    {"SolvePayment", "0 9 STO 12 CF 12 PF 360 N 7.5 I 100000 PV 0 FV", "PMT", 10, nullptr},
    {"SolveRateByNewton", "0 9 STO 12 CF 12 PF 360 N 100000 PV '-700' PMT 0 FV", "I", 40, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Commands, InterruptedCommand, ::testing::ValuesIn(interrupt_cases),
                         [](const auto &info) { return std::string(info.param.name); });

class InterruptedGrowth : public CalculatorTest {};

TEST_F(InterruptedGrowth, NextGrowthStartsFromTheOldLength) {
    run("5 70000");
    {
        ScopedValue budget(interrupt_budget, 2);
        EXPECT_EQ(run("RCL"), "** Interrupted **\n");
    }
    EXPECT_EQ(register_file->record_count, 0);
    EXPECT_EQ(file_size("REG.VAR"), 7);
    EXPECT_EQ(run("3 RCL"), "");
    EXPECT_EQ(register_file->record_count, 4);
    EXPECT_EQ(file_size("REG.VAR"), 7 + 4 * 1083);
}

}  // namespace

namespace {

class InterruptWorkBudget : public CalculatorTest {};

// The work budget counts work_digits squared per check: the same budget
// allows hundreds of multiplications at 18 digits and a few at 1075.
TEST_F(InterruptWorkBudget, BoundsTheWorkAtEveryPrecision) {
    run("300");
    {
        ScopedValue budget(interrupt_work_budget, 400 * 27 * 27);
        EXPECT_EQ(run("FACT"), "");
    }
    EXPECT_EQ(top_sci(), " 3.06057 51221 64406 36 e614");
    run("1075 PREC 300");
    {
        ScopedValue budget(interrupt_work_budget, 400 * 27 * 27);
        EXPECT_EQ(run("FACT"), "** Interrupted **\n");
    }
    EXPECT_EQ(top_sci().substr(0, 5), " 3.0 ");
}

}  // namespace
