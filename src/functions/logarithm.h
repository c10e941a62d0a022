// Natural and common logarithms: the mantissa reduced by factors 1 - 10^-k
// into [1, 1.00002), the series of ln m in z = (m - 1)/(m + 1), and the
// logarithms of the factors and of the decades added back.
// Argument in W0, result in W2; 0 after the message.
#pragma once
#include <cstdint>

[[nodiscard]] int work_ln();
[[nodiscard]] int work_log10();

// Test probe, set by each work_ln: how often it multiplied its mantissa by
// 0.9, 0.99, 0.999, 0.9999 and 0.99999.
extern int16_t ln_reduction_counts[5];
