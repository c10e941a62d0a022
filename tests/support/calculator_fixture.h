// A calculator in a fresh temporary directory for unit tests: the record
// files are created at SetUp and deleted at TearDown, every setting starts
// from its start-up value, and console output is captured.
#pragma once
#include <gtest/gtest.h>

#include <string>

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
    std::string output_;
};

// W_k cut to `precision` digits as a store would keep it, written as
// "0" or "[-]0.DIGITSeEXPONENT" in the number model (value 0.DIGITS x 10^EXPONENT).
std::string stored_form(int k);
