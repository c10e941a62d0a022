// The exponential's halvings of its fraction: W0 halved again and again,
// each half cut to work_digits digits, carried in base 10^8 limbs with the
// same digits, count and exponent as halving the digit words and copying
// the result back into W0 each time.
#pragma once
#include <cstdint>

// While W0's exponent is at least `exponent`: W0 = W0 / 2 as work_halve(0)
// and work_copy(2, 0) leave it (the half exact while it keeps the leading
// digit and fits work_digits, else normalised: cut to work_digits digits,
// trailing zeros dropped). Returns the number of halvings; W2 is left as
// scratch. Needs W0 positive, normalised and with an exponent below 10, and
// exponent at least -40.
int work_halve_while_at_least(int32_t exponent);
