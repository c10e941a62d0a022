// W2 = W1 / W0 by decimal long division: work_digits + 2 exact quotient digits
// computed on W1's digits in place as the running remainder, then cut to
// work_digits significant digits. 0 after "** Divide by zero **" or
// "** Overflow **".
#pragma once

// Side effect: W1 is used up (its digits hold the final remainder); W0 is unchanged.
[[nodiscard]] int work_divide();
