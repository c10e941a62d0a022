// The register commands on the records themselves: CLRG writes canonical
// zeros and keeps the file's length, only VIEW clears number_entered, and a
// refused register number or range leaves the stack's records exactly as
// they were, digits beyond the precision included.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "arith/number.h"
#include "arith/precision.h"
#include "shell/command_loop.h"
#include "support/calculator_fixture.h"

namespace {

std::string record_bytes(RecordFile *file, int32_t i) {
    return std::string((const char *)record_fetch(file, i), number_record_size);
}

class RegisterCommands : public CalculatorTest {};

}  // namespace

TEST_F(RegisterCommands, ClrgWritesZerosIntoEveryRegisterAndKeepsTheFile) {
    run("40 PREC 1 3 / 1 STO -2.5 5 STO 7 11 STO 18 PREC");
    ASSERT_EQ(register_file->record_count, 12);
    run("CLRG");
    EXPECT_EQ(register_file->record_count, 12);
    for (int32_t k = 0; k < 12; k++) {
        const uint8_t *r = record_fetch(register_file, k);
        EXPECT_EQ(record_exponent(r), 0) << k;
        EXPECT_EQ(record_sign(r), ' ') << k;
        EXPECT_EQ(record_count(r), 0) << k;
        for (int d = 0; d < precision; d++) EXPECT_EQ(r[record_digits_offset + d], 0) << k << " digit " << d;
    }
    EXPECT_EQ(run("12 RCL 1 RCL 11 RCL + +"), "");
    EXPECT_EQ(top_sci(), " 0.0 e-1");
    EXPECT_EQ(register_file->record_count, 13);
}

// A register number or a control number typed and taken off the stack is
// used up; CLRG takes nothing and leaves the flag alone.
TEST_F(RegisterCommands, RegisterNumbersUseUpTheTypedNumber) {
    run("CLST 5 CLRG");
    EXPECT_EQ(number_entered, 1);
    for (const char *line : {"4 1 STO", "1 RCL", "7 1.001 STOM", "1.001 RCLM"}) {
        run(std::string("CLST 5 ") + line);
        EXPECT_EQ(number_entered, 0) << line;
    }
    run("CLST 1.002 VIEW");
    EXPECT_EQ(number_entered, 0);
    // An empty stack: VIEW does nothing, the flag included.
    run("1 CLST");
    ASSERT_EQ(number_entered, 1);
    EXPECT_EQ(run("VIEW"), "");
    EXPECT_EQ(number_entered, 1);
}

TEST_F(RegisterCommands, RefusedNumbersLeaveTheStackRecordsAsTheyWere) {
    // The numbers carry digits beyond the precision: a command that popped
    // them and stored them back would cut them.
    const std::string tail = std::string(30, '0') + "1";
    for (const char *command : {"RCL", "STO", "VIEW", "STOM", "RCLM"}) {
        run("CLST 40 PREC 7 5000000." + tail + " 18 PREC");
        ASSERT_EQ(stack_top, 1);
        std::string below = record_bytes(stack_file, 0), top = record_bytes(stack_file, 1);
        int32_t registers = register_file->record_count;
        EXPECT_EQ(run(command), "** Argument Invalid **\n") << command;
        EXPECT_EQ(stack_top, 1) << command;
        EXPECT_EQ(record_bytes(stack_file, 0), below) << command;
        EXPECT_EQ(record_bytes(stack_file, 1), top) << command;
        EXPECT_EQ(register_file->record_count, registers) << command;
    }
}

TEST_F(RegisterCommands, HighestAddressableRegisterNumberIsTheFileLimit) {
    // One past the last record REG.VAR can address is refused; the limit
    // itself would be accepted (and would grow the file to 2 GB, so it is
    // only checked against the bound here).
    int32_t limit = record_index_limit(register_file->record_size);
    EXPECT_EQ(limit, 1982901);
    EXPECT_EQ(run(std::to_string(limit + 1) + " RCL"), "** Argument Invalid **\n");
    EXPECT_EQ(run(std::to_string(limit + 1) + ".002 VIEW"), "** Argument Invalid **\n");
    EXPECT_EQ(register_file->record_count, 0);
}
