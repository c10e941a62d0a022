// HMS and HRS beyond the transcript cases: hours past the 16-bit range, huge
// and tiny magnitudes, the sign of a zero result, carries of the rounded
// hundredths into the seconds, minutes and hours, digits past the sixth
// decimal. Expected values worked by hand from h + m/100 + s/10^4 + c/10^6
// (with the carries) and H + (MM + SS.cc/60)/60, and checked with Python's
// decimal.
#include <gtest/gtest.h>

#include <string>

#include "arith/number.h"
#include "support/calculator_fixture.h"

namespace {

class TimeCommands : public CalculatorTest {};

struct TimeCase {
    const char *x, *command, *result;
};

const TimeCase time_cases[] = {
    {"40000.5", "HMS", "40000.3"},  // hours beyond 16 bits
    {"100000.75", "HMS", "100000.45"},
    {"-32768.25", "HMS", "-32768.15"},
    {"1E30", "HMS", "1E30"},
    {"123456789012.5", "HMS", "123456789012.3"},
    {"-1E-10", "HMS", "0"},    // 0.36 microseconds: no hundredths, no negative zero
    {"2.999999", "HMS", "3"},  // 59 min 59.9964 s: the carry runs into the hours
    {"1.99999999", "HMS", "2"},
    {"0.1666666666", "HMS", "0.1"},  // 9 min 59.99999976 s: into the minutes
    {"1.0166666666", "HMS", "1.01"},
    {"-0.1666666666", "HMS", "-0.1"},
    {"40000.99999999", "HMS", "40001"},
    {"0.000277777", "HMS", "0.0001"},  // 0.9999972 s: 1.0 after rounding, 100 hundredths
    {"0.0000125", "HMS", "0.000004"},  // 0.045 s exactly: two digits already, cut to 4
    {"0", "HMS", "0"},
    {"1E30", "HRS", "1E30"},
    {"1.1234567", "HRS", "1.2096"},  // 12 min 34.56 s; the seventh decimal is dropped
    {"-2.3", "HRS", "-2.5"},
    {"0.0059", "HRS", "1.63888888888888888E-2"},  // 59 seconds: cut, never rounded
    {"100000.3", "HRS", "100000.5"},
    {"0", "HRS", "0"},
};

}  // namespace

TEST_F(TimeCommands, Table) {
    for (const TimeCase &c : time_cases) {
        stack_top = -1;
        ASSERT_TRUE(push_number(c.x)) << c.x;
        EXPECT_EQ(run(c.command), "") << c.x << " " << c.command;
        ASSERT_EQ(stack_top, 0) << c.x << " " << c.command;
        work_from_stack(0, 0);
        std::string got = stored_form(0);
        EXPECT_EQ(got, stored_of(c.result)) << c.x << " " << c.command;
    }
}

TEST_F(TimeCommands, EmptyStackDoesNothing) {
    EXPECT_EQ(run("HMS HRS"), "");
    EXPECT_EQ(stack_top, -1);
}

// HMS of whole seconds, then HRS, gives the hours back to the stored digits.
TEST_F(TimeCommands, WholeSecondsGoThereAndBack) {
    for (int seconds = 0; seconds < 2 * 86400; seconds += 61) {
        int h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
        char packed[40];
        std::snprintf(packed, sizeof packed, "%d.%02d%02d", h, m, s);
        stack_top = -1;
        ASSERT_TRUE(push_number(packed));
        EXPECT_EQ(run("HRS HMS"), "");
        // The expected form is read first: number entry reuses W0.
        const std::string expected = stored_of(packed);
        work_from_stack(0, 0);
        ASSERT_EQ(stored_form(0), expected) << packed;
    }
}
