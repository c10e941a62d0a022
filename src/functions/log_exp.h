// Natural and common logarithms, exponentials and the general power.
// One-argument routines take x in W0; work_power takes the base y in W1 and
// the exponent x in W0. Results in W2; 0 after the message.
#pragma once
#include <cstdint>

[[nodiscard]] int work_ln();
[[nodiscard]] int work_log10();
[[nodiscard]] int work_exp();
[[nodiscard]] int work_exp10();
[[nodiscard]] int work_power();

// Test probes, set by each call: how often the last work_ln multiplied its
// mantissa by 0.9, 0.99, 0.999, 0.9999 and 0.99999, and how often the last
// work_exp halved its fraction.
extern int16_t ln_reduction_counts[5];
extern int16_t exp_halvings;
