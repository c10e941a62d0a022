// W2 = W1 x W0: the exact product of the digit strings by a schoolbook method
// that takes one operand three digits at a time, then cut to work_digits
// significant digits. 0 after "** Overflow **".
#pragma once

// Side effect: the count of the operand with fewer digits (W0 on a tie) is
// rounded up to a multiple of three; the added positions hold zeros.
[[nodiscard]] int work_multiply();
