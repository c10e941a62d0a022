// W2 = W1 x W0: the exact product of the digit strings (schoolbook, on base
// 10^8 limbs), then cut to work_digits significant digits. 0 after
// "** Overflow **".
#pragma once

// Side effect: the count of the operand with fewer digits (W0 on a tie) is
// rounded up to a multiple of three; the added positions hold zeros.
[[nodiscard]] int work_multiply();
