/*
 * Switches global settings for a scope and checks after each test that they are back. Live
 * captures form a linked stack: innermost is its head, outer leads to the capture before, and the
 * console writes into the head's text, so captures have to end in the reverse order of their
 * construction. A listener added during static initialisation compares the settings with their
 * usual values as a test ends, then resets them.
 */
#include "support/scoped_settings.h"

#include <gtest/gtest.h>

#include "arith/precision.h"
#include "platform/console.h"
#include "platform/interrupt.h"
#include "platform/test_hooks.h"

static CapturedOutput *innermost = nullptr;

// The old head is kept in outer before innermost is overwritten; the destructor relies on it to
// redirect the console.
CapturedOutput::CapturedOutput() : outer(innermost) {
    innermost = this;
    console_capture(&text);
}

CapturedOutput::~CapturedOutput() {
    innermost = outer;
    console_capture(outer ? &outer->text : nullptr);
}

const CapturedOutput *CapturedOutput::active() { return innermost; }

PrecisionGuard::PrecisionGuard() : saved(precision) {}

PrecisionGuard::PrecisionGuard(int p) : saved(precision) { set_precision((int16_t)p); }

PrecisionGuard::~PrecisionGuard() { set_precision(saved); }

namespace {

// The values outside a test of what tests change for a while: the start-up
// precision, and every test-only hook off. A test that ends with one of them
// changed fails here, and the value is put back so the tests after it start
// from the usual state.
const int16_t startup_precision = Settings{}.precision;

class SettingsLeftBehind : public ::testing::EmptyTestEventListener {
    // EXPECT carries on after a failure, where ASSERT would return, so one leftover hides no other
    // and the resets below still run.
    void OnTestEnd(const ::testing::TestInfo &) override {
        EXPECT_EQ(CapturedOutput::active(), nullptr) << "console output still captured after the test";
        EXPECT_EQ(precision, startup_precision) << "precision left changed by the test";
        EXPECT_EQ(interrupt_budget, -1) << "interrupt_budget left set by the test";
        EXPECT_EQ(interrupt_work_budget, -1) << "interrupt_work_budget left set by the test";
        EXPECT_EQ(interrupt_requested, 0) << "an interrupt request left behind by the test";
        EXPECT_EQ(saved_block_fail_after, -1) << "saved_block_fail_after left set by the test";
        EXPECT_FALSE(series_plain_only) << "series_plain_only left set by the test";
        EXPECT_EQ(series_undecided_after, -1) << "series_undecided_after left set by the test";
        EXPECT_EQ(sqrt_plain_steps, 0) << "sqrt_plain_steps left set by the test";
        EXPECT_EQ(sqrt_integer_root_off, 0) << "sqrt_integer_root_off left set by the test";
        EXPECT_EQ(tan_one_series_off, 0) << "tan_one_series_off left set by the test";
        if (CapturedOutput::active()) {
            // Drops the pointer without reading through it, since the capture it names may no
            // longer exist.
            innermost = nullptr;
            console_capture(nullptr);
        }
        set_precision(startup_precision);
        interrupt_budget = interrupt_work_budget = -1;
        (void)interrupt_clear();
        saved_block_fail_after = -1;
        series_plain_only = false;
        series_undecided_after = -1;
        sqrt_plain_steps = 0;
        sqrt_integer_root_off = 0;
        tan_one_series_off = 0;
    }
};

[[maybe_unused]] const bool settings_checked = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new SettingsLeftBehind);
    return true;
}();

}  // namespace
