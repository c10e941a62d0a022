// Square root (Newton's iteration at doubling precision), reciprocal,
// factorial, and the halving step shared with the exponential.
// Argument in W0, result in W2; 0 after the message.
#pragma once

[[nodiscard]] int work_sqrt();
[[nodiscard]] int work_reciprocal();
[[nodiscard]] int work_factorial();
// W2 = Wsource / 2 (source is 0 or 1), truncated to work_digits digits.
void work_halve(int source);
