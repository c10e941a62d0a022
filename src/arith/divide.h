// W2 = W1 / W0 by decimal long division: work_digits + 2 exact quotient digits
// computed on W1's digits in place as the running remainder, then cut to
// work_digits significant digits. 0 after "** Divide by zero **" or
// "** Overflow **". The same long division, stopped at the units digit of the
// quotient, gives the exact remainder of the truncated division.
#pragma once

// Side effect: W1 is used up (its digits hold the final remainder); W0 is unchanged.
[[nodiscard]] int work_divide();

// W2 = W1 - W0 x trunc(W1 / W0), exact: the remainder of the division
// truncated toward zero, with the sign of W1 (zero when W0 divides W1).
// Needs W0 non-zero and |W1 / W0| < 10^(work_digits + 1), so that the
// integer part of the quotient has at most work_digits + 1 positions.
// Side effect: W1 is used up; W0 is unchanged.
[[nodiscard]] int work_remainder();
