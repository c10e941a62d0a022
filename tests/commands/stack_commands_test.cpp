// The stack commands on the records themselves: which entries each command
// moves (a moved entry is stored again at the current precision, the others
// keep every digit), the number_entered flag, and a push refused at the
// deepest stack the record file can address.
#include <gtest/gtest.h>

#include <string>

#include "arith/number.h"
#include "commands/stack_commands.h"
#include "shell/command_loop.h"
#include "support/calculator_fixture.h"

namespace {

// Stack level k (0 is the top) as stored: its first digit and digit count,
// e.g. "2x40".
std::string level(int32_t k) {
    if (stack_top - k < 0) return "-";
    const uint8_t *r = record_fetch(stack_file, stack_top - k);
    return std::to_string(r[record_digits_offset]) + "x" + std::to_string(record_count(r));
}

std::string levels() {
    std::string s;
    for (int32_t k = 0; k <= stack_top; k++) s += (k ? " " : "") + level(k);
    return s;
}

class StackCommands : public CalculatorTest {
  protected:
    // Entries of forty 1s, 2s and 3s (3s on top), stored at precision 40,
    // then precision 18 again.
    void push_long_entries() {
        std::string line = "40 PREC";
        for (char d : {'1', '2', '3'}) line += " " + std::string(40, d);
        run(line + " 18 PREC");
        ASSERT_EQ(levels(), "3x40 2x40 1x40");
    }
};

}  // namespace

TEST_F(StackCommands, OnlyMovedEntriesAreCutToThePrecision) {
    struct Case {
        const char *line;
        const char *levels;  // from the top
    } cases[] = {
        {"DROP", "2x40 1x40"},
        {"DUP", "3x18 3x40 2x40 1x40"},
        {"SWAP", "2x18 3x18 1x40"},
        {"ROT", "1x18 3x18 2x18"},
        {"OVER", "2x18 3x40 2x40 1x40"},
        {"1 PICK", "2x18 3x40 2x40 1x40"},
        {"2 PICK", "1x18 3x40 2x40 1x40"},
        {"1 ROLL", "2x18 3x18 1x40"},
        {"2 ROLL", "1x18 3x18 2x18"},
        {"0 ROLL", "3x40 2x40 1x40"},
        {"5 PICK", "3x40 2x40 1x40"},
        {"SHOWS", "3x40 2x40 1x40"},
    };
    for (const Case &c : cases) {
        run("CLST");
        push_long_entries();
        run(c.line);
        EXPECT_EQ(levels(), c.levels) << c.line;
    }
}

// SHOWS, and PICK and ROLL, which take their typed count off the stack,
// clear the flag; the other stack commands leave it.
TEST_F(StackCommands, ShowsAndCountsClearNumberEntered) {
    for (const char *command : {"DROP", "DUP", "SWAP", "ROT", "OVER", "PICK", "ROLL", "CLST"}) {
        run("CLST 1 2 3");
        ASSERT_EQ(number_entered, 1);
        run(command);
        bool count_taken = std::string(command) == "PICK" || std::string(command) == "ROLL";
        EXPECT_EQ(number_entered, count_taken ? 0 : 1) << command;
    }
    run("CLST 1 2 3 SHOWS");
    EXPECT_EQ(number_entered, 0);
    run("CLST 1 CLST");
    ASSERT_EQ(number_entered, 1);
    EXPECT_EQ(run("SHOWS"), "\n");  // an empty stack: one empty line, and the flag is cleared
    EXPECT_EQ(number_entered, 0);
}

TEST_F(StackCommands, PushPastTheDeepestAddressableEntryIsRefused) {
    // A stack whose top is the last record STACK.VAR can address. Its records
    // are never read here: a refused push touches none.
    int32_t deepest = record_index_limit(stack_file->record_size);
    stack_top = deepest;
    for (const char *line : {"DUP", "OVER", "7"}) {
        EXPECT_EQ(run(line), "** Argument Invalid **\n") << line;
        EXPECT_EQ(stack_top, deepest) << line;
    }
    EXPECT_EQ(stack_file->record_count, 0);
    stack_top = -1;
}
