/*
 * Shifts the decimal point by changing only the exponent, and reads integer digits without
 * altering the register.
 */
#include "calendar/packed_parts.h"

#include <cassert>

#include "arith/number.h"

void work_shift(int k, int32_t places) {
    WorkRegister &w = work_register(k);
    if (w.count > 0) w.exponent = wrap_add(w.exponent, places);
}

int64_t work_integer_magnitude(int k) {
    const WorkRegister &w = work_register(k);
    assert(w.count == 0 || w.exponent <= 18);
    int64_t v = 0;
    // Places past the stored digits read as zeros: digits 1, 2 with exponent 4 give 1200.
    for (int32_t i = 0; i < w.exponent; i++) v = v * 10 + (i < w.count ? w.digits[i] : 0);
    return v;
}
