// Signed decimal addition and subtraction on the work registers:
// W2 = W1 + W0 and W2 = W1 - W0, exact in the digits computed and then cut
// (never rounded) to work_digits significant digits. The two call each other
// when the signs differ, so the digit loops only add magnitudes of one sign or
// subtract a smaller magnitude from a larger one.
#pragma once
#include <cstdint>

// Both may leave W0's sign inverted; W1 keeps its value. 0 after "** Overflow **".
[[nodiscard]] int work_add();
[[nodiscard]] int work_subtract();

// '+' gives '-', '-' gives '+', anything else ' '.
int16_t flip_sign(int16_t sign);
