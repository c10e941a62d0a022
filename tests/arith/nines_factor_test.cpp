// The logarithm's reduction steps m = m x (1 - 10^-k) in limbs against the
// digit loop they replace (kept here as the reference): seeded random
// mantissas from 1 to 10 of every length up to the working length, the
// phases k = 1 ... 5 in turn as the logarithm runs them, at many
// precisions. The step counts, the count and every digit word of W0 up to
// the cleared length (the words past the count included) must agree.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "arith/nines_factor.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "support/scoped_settings.h"

namespace {

bool more(const int16_t *d, int k) {
    if (k == 1) return d[0] > 1 || d[1] > 1;
    return d[k - 1] > 0 || d[k] > 1;
}

// The digit loop: the words shifted k places right subtracted position by
// position, the words past the count taking part as they stand.
void reference_step(int k) {
    int c = W0.count;
    if (c < work_digits) W0.count = (int16_t)(c + k);
    int borrow = 0;
    for (int i = c - 1; i >= 0; i--) {
        int v = W0.digits[i + k] - W0.digits[i] - borrow;
        borrow = v < 0;
        W0.digits[i + k] = (int16_t)(borrow ? v + 10 : v);
    }
    W0.digits[k - 1] = (int16_t)(W0.digits[k - 1] - borrow);
}

std::string state(const WorkRegister &w, int steps[5]) {
    std::string s = std::to_string(w.count) + ":";
    for (int k = 0; k < 5; k++) s += std::to_string(steps[k]) + ",";
    for (int i = 0; i < clear_digits; i++) s += (char)('0' + w.digits[i]);
    return s;
}

TEST(NinesFactor, MatchesTheDigitLoop) {
    std::mt19937_64 random(77);
    PrecisionGuard guard;
    for (int p : {3, 4, 8, 17, 18, 19, 50, 99, 100, 300, 1000, 1075, 211, 640}) {
        set_precision((int16_t)p);
        for (int trial = 0; trial < 40; trial++) {
            int length = trial % 4 == 0 ? 1 + (int)(random() % 5) : 1 + (int)(random() % (unsigned)p);
            WorkRegister start{};
            start.exponent = 1;
            start.sign = sign_plus;
            start.count = (int16_t)length;
            start.digits[0] = (int16_t)(1 + random() % 9);
            // Runs of nines and zeros next to random digits.
            for (int i = 1; i < length; i++)
                start.digits[i] = (int16_t)(trial % 3 == 0 ? (random() % 2) * 9 : random() % 10);
            while (start.count > 1 && start.digits[start.count - 1] == 0) start.count--;
            int fast[5], plain[5];
            W0 = start;
            for (int k = 1; k <= 5; k++) fast[k - 1] = work_times_nines_while(k, more);
            const std::string got = state(W0, fast);
            W0 = start;
            for (int k = 1; k <= 5; k++) {
                plain[k - 1] = 0;
                while (more(W0.digits, k)) {
                    reference_step(k);
                    plain[k - 1]++;
                }
            }
            ASSERT_EQ(got, state(W0, plain)) << "precision " << p << " trial " << trial;
        }
    }
}

}  // namespace
