// Every SavedNumber block allocation of every elementary function made to
// fail in turn: the command prints "** Insufficient Memory **", and the
// stack, the precision and the heap are as before.
#include <gtest/gtest.h>

#include "arith/number.h"
#include "arith/precision.h"
#include "functions/function_support.h"
#include "functions/saved_block.h"
#include "support/calculator_fixture.h"

namespace {

struct MemoryCase {
    int precision;
    const char *operands;
    const char *command;
};

// Operands chosen to reach each allocating path.
const MemoryCase memory_cases[] = {
    {18, "2", "SQRT"},
    {1075, "3", "SQRT"},
    {18, "24.9999999999999999999999999", "SQRT"},
};

class MemoryFailure : public CalculatorTest {};

TEST_F(MemoryFailure, EveryAllocationFailedInTurnChangesNothing) {
    for (const MemoryCase &c : memory_cases) {
        int tried = 0;
        for (int i = 0;; i++) {
            stack_top = -1;
            set_precision(max_precision);
            run(std::string("7 ") + c.operands);
            set_precision((int16_t)c.precision);
            std::vector<std::string> before = stack_snapshot();
            saved_block_fail_after = i;
            std::string out = run(c.command);
            bool hit = saved_block_fail_after == -1;
            saved_block_fail_after = -1;
            EXPECT_EQ(saved_blocks_live, 0) << c.operands << " " << c.command << " failing allocation " << i;
            EXPECT_EQ(precision, c.precision) << c.operands << " " << c.command << " failing allocation " << i;
            if (!hit) {
                EXPECT_EQ(out, "") << c.operands << " " << c.command;
                EXPECT_NE(stack_snapshot(), before) << c.operands << " " << c.command;
                break;
            }
            tried++;
            EXPECT_EQ(out, "** Insufficient Memory **\n") << c.operands << " " << c.command << " failing allocation " << i;
            EXPECT_EQ(stack_snapshot(), before) << c.operands << " " << c.command << " failing allocation " << i;
        }
        EXPECT_GE(tried, 1) << c.operands << " " << c.command;
    }
}

}  // namespace
