// The run's settings: their start-up values, and a snapshot (a plain copy of
// the struct) that puts back everything the setting commands change, seen
// through what the calculator prints: the display (precision, SCI, FIX), the
// compounding modes (CD, BE), the periods per year (CF, PF) in a solve.
#include <gtest/gtest.h>

#include <string>

#include "platform/settings.h"
#include "support/calculator_fixture.h"

namespace {

class SettingsTest : public CalculatorTest {
  protected:
    // A line whose output depends on every setting and that leaves the
    // stack as it found it (the toggles are toggled back).
    std::string probe() { return run("2 3 / SHOWS DROP CD CD BE BE 12 N 1 I 100 PV 0 FV PMT SHOWS DROP"); }
};

TEST_F(SettingsTest, StartUpValues) {
    const Settings start;
    EXPECT_EQ(start.precision, 18);
    EXPECT_EQ(start.work_digits, 27);
    EXPECT_EQ(start.buffer_digits, 59);
    EXPECT_EQ(start.fix_min_exponent, 18 - 1077);
    EXPECT_EQ(start.fix_max_exponent, 1080);
    EXPECT_EQ(start.sci_mode, 0);
    EXPECT_EQ(start.fix_decimals, 2);
    EXPECT_EQ(start.CF, 1);
    EXPECT_EQ(start.PF, 1);
    EXPECT_EQ(start.cd_mode, 1);
    EXPECT_EQ(start.be_mode, 1);
    EXPECT_EQ(start.number_entered, 0);
    EXPECT_EQ(start.stack_top, -1);
}

TEST_F(SettingsTest, ASnapshotPutsEverySettingBack) {
    const std::string fresh = probe();
    const Settings saved = settings;
    EXPECT_EQ(run("40 PREC SCI 12 CF 4 PF CD BE 9"), "** CE **\n** CB **\n");
    const std::string changed = probe();
    EXPECT_NE(changed, fresh);
    settings = saved;
    EXPECT_EQ(probe(), fresh);
    EXPECT_EQ(stack_top, -1);

    // The other way: a snapshot taken after the changes brings them back,
    // and the start-up values are one assignment away.
    run("40 PREC SCI 12 CF 4 PF CD BE");
    const Settings later = settings;
    const std::string changed_again = probe();
    settings = Settings{};
    EXPECT_EQ(probe(), fresh);
    settings = later;
    EXPECT_EQ(probe(), changed_again);
}

}  // namespace
