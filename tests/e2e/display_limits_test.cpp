// Fixed notation at its upper bound: 10^1079 has 1080 integer digits, shown
// with every comma; 10^1080 goes to scientific notation.
#include <gtest/gtest.h>

#include "support/e2e_support.h"

TEST(DisplayLimits, LargestFixedNumberShowsEveryDigitWithCommas) {
    std::string digits = "1" + std::string(1079, '0');
    std::string grouped;
    for (size_t i = 0; i < digits.size(); i++) {
        grouped += digits[i];
        size_t rest = digits.size() - 1 - i;
        if (rest > 0 && rest % 3 == 0) grouped += ',';
    }
    RunResult r = run_numbra("1E1079\n1E1080\n");
    EXPECT_EQ(transcript_of(r.out), "0> 1E1079\n     " + grouped + ".00\n1> 1E1080\n     1.0 e1080\n2> \n");
}

TEST(DisplayLimits, ManyDecimalsPrintZerosPastTheDigits) {
    RunResult r = run_numbra("30 FIX 0.5\n");
    EXPECT_EQ(transcript_of(r.out), "0> 30 FIX 0.5\n     0.5" + std::string(29, '0') + "\n1> \n");
}
