// A calculator in a fresh temporary directory for unit tests: the record
// files are created at SetUp and deleted at TearDown, every setting starts
// from its start-up value, console output is captured into output_, and
// every setting (the precision, the display, the financial modes, the stack
// depth, ...) is put back afterwards whatever the test did to it.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/settings.h"
#include "support/number_forms.h"
#include "support/scoped_settings.h"

class CalculatorTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs one input line and returns what it printed.
    std::string run(const std::string &line);
    // The top of the stack as the scientific display prints it, with its sign column.
    std::string top_sci();
    // Stack entry k levels below the top, in scientific display.
    std::string level_sci(int k);

    std::string dir_;
    std::string old_dir_;
    ScopedValue<Settings> settings_kept_{settings};
    CapturedOutput capture_;
    std::string &output_ = capture_.text;
};
