// W2 = W1 / W0 by long division: work_digits + 2 exact quotient digits (on
// base 10^8 limbs; the digits equal those of digit-by-digit long division,
// W1's digits ending as the final remainder), then cut to
// work_digits significant digits. 0 after "** Divide by zero **" or
// "** Overflow **". The same long division, stopped at the units digit of the
// quotient, gives the exact remainder for MOD.
#pragma once

// Side effect: W1 is used up (its digits hold the final remainder); W0 is unchanged.
[[nodiscard]] int work_divide();

// W2 = W1 mod W0 with the sign of W0: r = W1 - W0 x trunc(W1 / W0) from the
// long division stopped at the quotient's units digit, and when r and W0
// differ in sign, W0 + r; exact before the cut to work_digits (zero when W0
// divides W1). Needs W0 non-zero and |W1 / W0| < 10^(work_digits + 1), so
// that the quotient has at most work_digits + 1 positions before the point.
// Side effect: W1 is used up; W0 is unchanged.
[[nodiscard]] int work_modulo();
