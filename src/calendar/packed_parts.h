// Taking packed values (dates YYYY.MMDD, times H.MMSScc) apart in the work
// registers: moving the decimal point by whole places and reading a small
// integer part back as a machine integer.
#pragma once
#include <cstdint>

// Wk = Wk x 10^places, done exactly on the exponent; a zero stays zero.
void work_shift(int k, int32_t places);

// The integer part of |Wk| as a machine integer. Wk must be below 10^18 in
// magnitude (exponent at most 18); digits after the point are ignored.
int64_t work_integer_magnitude(int k);
