// The precision settings: significant digits kept in stored numbers, in work
// registers (nine guard digits more) and the digit positions a work register
// uses, plus the PREC command that sets them.
#pragma once
#include <cstdint>

extern int16_t precision;        // 3 ... 1075, 18 at start-up
extern int16_t work_digits;      // precision + 9
extern int16_t buffer_digits;    // 2 * work_digits + 5
extern int16_t fix_min_exponent; // precision - 1077: smallest exponent shown in fixed notation
extern int16_t fix_max_exponent; // 1080: largest exponent shown in fixed notation

// Highest buffer_digits in force since start-up: a clear zeroes this far, so
// digits left by work at a higher precision never reappear after PREC lowers it.
extern int16_t clear_digits;

// Sets precision and recomputes work_digits and buffer_digits.
void set_precision(int16_t p);

// PREC: pops a count; 3 ... 1075 becomes the precision, anything else 18.
void command_prec();
