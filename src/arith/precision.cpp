/*
 * Derives the working lengths from a new precision.
 */
#include "arith/precision.h"

int16_t clear_digits = Settings{}.buffer_digits;

void set_precision(int16_t p) {
    precision = p;
    work_digits = (int16_t)(p + 9);
    // Reads the work_digits just set: p = 100 gives 109, then 223.
    buffer_digits = (int16_t)(2 * work_digits + 5);
    if (buffer_digits > clear_digits) clear_digits = buffer_digits;
}
