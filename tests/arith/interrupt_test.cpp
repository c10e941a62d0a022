// An interrupt request stops a computation in its next multiplication or
// division: the command fails with one message and stores nothing, and the
// next line runs normally.
#include <gtest/gtest.h>

#include "arith/number.h"
#include "platform/interrupt.h"
#include "support/calculator_fixture.h"

class Interrupt : public CalculatorTest {};

TEST_F(Interrupt, StopsTheCommandAndTheRestOfTheLine) {
    run("6 7");
    {
        ScopedValue budget(interrupt_budget, 0);  // the next check reports an interrupt
        EXPECT_EQ(run("* 5"), "** Interrupted **\n");
    }
    EXPECT_EQ(stack_top, 1);  // both operands still there, 5 not pushed
    EXPECT_EQ(top_sci(), " 7.0 e0");
    EXPECT_EQ(run("*"), "");
    EXPECT_EQ(top_sci(), " 4.2 e1");
}

TEST_F(Interrupt, RequestMadeAtThePromptIsForgotten) {
    run("6 7");
    {
        ScopedValue request(interrupt_requested, 1);
        EXPECT_EQ(run("*"), "");
        EXPECT_EQ(interrupt_requested, 0);  // the command loop forgot it
    }
    EXPECT_EQ(top_sci(), " 4.2 e1");
}
