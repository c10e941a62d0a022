// Integer part and fraction part of W0 (in place), and rounding a work
// register half-up to n significant digits: the only rounding in the
// arithmetic core, used by the power command and the display.
#pragma once

[[nodiscard]] int work_integer_part();   // W0 = W0 truncated toward zero
[[nodiscard]] int work_fraction_part();  // W0 = W0 - its integer part, sign kept

// W2 = Wk rounded half-up (ties away from zero) to n >= 1 significant digits;
// for k != 2 also copied back to Wk. Overwrites W1 when it rounds up and, for
// k != 0, W0. The result is not normalised.
[[nodiscard]] int work_round(int k, int n);
