// The exponential's run of halvings in limbs against work_halve and
// work_copy step by step (the digit path it replaces): seeded random
// fractions of every length up to the working length, short ones and runs
// of nines, at many precisions. The number of halvings and W0's exponent,
// count and every digit word up to the cleared length must agree.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "arith/halvings.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "functions/roots.h"
#include "support/number_forms.h"
#include "support/scoped_settings.h"

namespace {

std::string state(int halvings) {
    std::string s = std::to_string(halvings) + " " + std::to_string(W0.exponent) + " " + std::to_string(W0.count) + ":";
    for (int i = 0; i < clear_digits; i++) s += (char)('0' + W0.digits[i]);
    return s;
}

TEST(Halvings, MatchHalvingTheDigitWordsStepByStep) {
    std::mt19937_64 random(2026);
    PrecisionGuard guard;
    for (int p : {3, 4, 8, 17, 18, 19, 50, 99, 100, 300, 1000, 1075, 457}) {
        set_precision((int16_t)p);
        for (int trial = 0; trial < 30; trial++) {
            int length = trial % 3 == 0 ? 1 + (int)(random() % 4) : 1 + (int)(random() % (unsigned)p);
            std::string digits(1, (char)('1' + random() % 9));
            for (int i = 1; i < length; i++) digits += (char)('0' + (trial % 4 == 1 ? 9 : random() % 10));
            while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
            const int32_t exponent = -(int32_t)(random() % 8);
            set_register(0, digits, exponent);
            const int fast = work_halve_while_at_least(-6);
            const std::string got = state(fast);
            set_register(0, digits, exponent);
            int plain = 0;
            while (W0.exponent >= -6) {
                work_halve(0);
                work_copy(2, 0);
                plain++;
            }
            ASSERT_EQ(got, state(plain)) << "0." << digits << "e" << exponent << " at precision " << p;
        }
    }
}

}  // namespace
