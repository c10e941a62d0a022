// Every SavedNumber block allocation of every elementary function made to
// fail in turn: the command prints "** Insufficient Memory **", and the
// stack, the precision and the heap are as before. Likewise every
// multiplication and division inside them made to fail in turn (through the
// interrupt budget): each path out releases its blocks and puts the
// precision back.
#include <gtest/gtest.h>

#include "arith/number.h"
#include "arith/precision.h"
#include "functions/function_support.h"
#include "functions/saved_block.h"
#include "platform/interrupt.h"
#include "support/calculator_fixture.h"

namespace {

struct MemoryCase {
    int precision;
    const char *operands;
    const char *command;
    int allocations;  // blocks the command takes, one after another or nested
};

// Operands chosen to reach each allocating path.
const MemoryCase memory_cases[] = {
    {18, "2", "SQRT", 1},
    {1075, "3", "SQRT", 1},
    {18, "24.9999999999999999999999999", "SQRT", 1},
    {18, "2", "LN", 1},
    {18, "0.999999", "LN", 1},
    {300, "123.456", "LOG", 1},
    {18, "2.5", "EXPE", 2},  // halvings and series, then e^2 by powering inside
    {18, "-0.5", "EXPE", 1},
    {18, "3", "EXPE", 1},            // integer: powering only
    {18, "500000000.5", "EXPE", 2},  // decades split off, then exp of the rest (0.388...)
    {50, "0.5", "EXP10", 2},         // exp of 1.15..., e^1 by powering inside
    {18, "1.5 7", "^", 1},           // integer exponent
    {18, "1.5 -7", "^", 1},
    {18, "2 0.5", "^", 3},      // the power's own block, ln inside it, then exp
    {1075, "7 -3.25", "^", 4},  // and e^6 by powering inside exp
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
            std::string out;
            bool hit;
            {
                ScopedValue fail_after(saved_block_fail_after, i);
                out = run(c.command);
                hit = saved_block_fail_after == -1;
            }
            EXPECT_EQ(saved_blocks_live, 0) << c.operands << " " << c.command << " failing allocation " << i;
            EXPECT_EQ(precision, c.precision) << c.operands << " " << c.command << " failing allocation " << i;
            if (!hit) {
                EXPECT_EQ(out, "") << c.operands << " " << c.command;
                EXPECT_NE(stack_snapshot(), before) << c.operands << " " << c.command;
                break;
            }
            tried++;
            EXPECT_EQ(out, "** Insufficient Memory **\n")
                << c.operands << " " << c.command << " failing allocation " << i;
            EXPECT_EQ(stack_snapshot(), before) << c.operands << " " << c.command << " failing allocation " << i;
        }
        EXPECT_EQ(tried, c.allocations) << c.operands << " " << c.command;
    }
}

TEST_F(MemoryFailure, EveryPrimitiveFailedInTurnChangesNothing) {
    for (const MemoryCase &c : memory_cases) {
        if (c.precision > 50) continue;  // the same paths, shorter
        for (int64_t i = 0;; i++) {
            stack_top = -1;
            set_precision(max_precision);
            run(std::string("7 ") + c.operands);
            set_precision((int16_t)c.precision);
            std::vector<std::string> before = stack_snapshot();
            std::string out;
            bool hit;
            {
                ScopedValue budget(interrupt_budget, i);
                out = run(c.command);
                hit = interrupt_budget < 0;
            }
            (void)interrupt_clear();
            EXPECT_EQ(saved_blocks_live, 0) << c.operands << " " << c.command << " failing step " << i;
            EXPECT_EQ(precision, c.precision) << c.operands << " " << c.command << " failing step " << i;
            if (!hit) {
                EXPECT_GE(i, 2) << c.operands << " " << c.command;  // some steps were failed
                break;
            }
            EXPECT_EQ(out, "** Interrupted **\n") << c.operands << " " << c.command << " failing step " << i;
            EXPECT_EQ(stack_snapshot(), before) << c.operands << " " << c.command << " failing step " << i;
        }
    }
}

// A block given back is kept for the next allocation: it must come out all
// zeros again, as a fresh calloc block does, whatever its numbers held
// (full-length ones, ones cut shorter after being longer, integers, zero),
// whether it is reused for fewer numbers or nested inside another block.
TEST(SavedBlocks, ReusedBlocksComeBackAllZeros) {
    auto all_zero = [](const SavedNumber *block, int n) {
        const unsigned char *p = reinterpret_cast<const unsigned char *>(block);
        for (size_t i = 0; i < (size_t)n * sizeof(SavedNumber); i++)
            if (p[i] != 0) return false;
        return true;
    };
    PrecisionGuard at_most(max_precision);
    for (int round = 0; round < 12; round++) {
        const int n = 1 + round % 4;
        SavedBlock outer, inner;
        ASSERT_TRUE(outer.allocate(n));
        ASSERT_TRUE(all_zero(outer.numbers, n)) << "round " << round;
        ASSERT_TRUE(inner.allocate(5 - n));
        ASSERT_TRUE(all_zero(inner.numbers, 5 - n)) << "round " << round;
        for (int i = 0; i < n; i++) {
            W0.exponent = 3, W0.sign = sign_plus, W0.count = (int16_t)work_digits;
            for (int j = 0; j < work_digits; j++) W0.digits[j] = (int16_t)(1 + (i + j + round) % 9);
            work_save(0, &outer[i]);
            if (i % 2 == 1) saved_set_integer(&outer[i], 123456789);
            if (i == 2) saved_copy(&outer[1], &outer[2]);
        }
        for (int i = 0; i < 5 - n; i++) {
            work_set_integer(0, -(round + 1));
            work_save(0, &inner[i]);
        }
        if (round % 3 == 0) inner.release();
    }
    EXPECT_EQ(saved_blocks_live, 0);
}

}  // namespace
