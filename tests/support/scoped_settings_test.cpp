// The guards of the test support: a failing assertion inside their scope
// leaves no capture pointing at a dead string and no setting changed, and
// captures nest (number_forms' stored_of captures inside a fixture's).
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "arith/precision.h"
#include "platform/console.h"
#include "platform/test_hooks.h"
#include "support/scoped_settings.h"

namespace {

void fail_with_everything_set() {
    CapturedOutput captured;
    PrecisionGuard at(40);
    ScopedValue budget(interrupt_budget, 7);
    ScopedValue fail_after(saved_block_fail_after, 0);
    out_text("lost");
    ASSERT_EQ(precision, 41) << "fails on purpose";
}

}  // namespace

TEST(ScopedSettings, AFailingAssertionLeavesNothingBehind) {
    CapturedOutput outer;
    EXPECT_FATAL_FAILURE(fail_with_everything_set(), "fails on purpose");
    EXPECT_EQ(CapturedOutput::active(), &outer);
    EXPECT_EQ(precision, 18);
    EXPECT_EQ(work_digits, 27);
    EXPECT_EQ(interrupt_budget, -1);
    EXPECT_EQ(saved_block_fail_after, -1);
    out_text("kept");
    EXPECT_EQ(outer.text, "kept");
}

TEST(ScopedSettings, CapturesNest) {
    {
        CapturedOutput outer;
        out_text("a");
        {
            CapturedOutput inner;
            out_text("b");
            EXPECT_EQ(inner.text, "b");
        }
        out_text("c");
        EXPECT_EQ(outer.text, "ac");
    }
    EXPECT_EQ(CapturedOutput::active(), nullptr);
}

TEST(ScopedSettings, PrecisionGuardPutsBackTheWorkingLengths) {
    {
        PrecisionGuard kept;
        set_precision(300);
        set_precision(5);
    }
    EXPECT_EQ(precision, 18);
    EXPECT_EQ(work_digits, 27);
    EXPECT_EQ(buffer_digits, 59);
}
