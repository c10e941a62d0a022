// Number display: prints W0 in fixed notation (rounded to fix_decimals
// decimals, thousands separated by commas), in scientific notation (every
// stored digit, in groups of five, and a decimal exponent) or in engineering
// notation (the same with an exponent that is a multiple of three). SCI, FIX
// and ENG choose between them through `sci_mode` and `fix_decimals` (the
// settings).
#pragma once
#include <cstdint>

extern char last_printed;  // last character written by put_display_char

// Prints W0 without prefix or newline. Fixed notation changes W0, W1 and W2.
void display_number();

// Prints W0 in plain form, for programs to read back: the digits the display
// mode shows (fixed: rounded to fix_decimals, no point when there are none;
// scientific, and engineering (sci_mode 2, the exponent a multiple of
// three): every stored digit) with no blanks or thousands separators, a
// '-' only before a negative number, a 0 before the point, and the exponent
// written as e-5. Fixed notation changes W0, W1 and W2.
void display_number_plain();

void put_display_char(char c);
void put_display_sign(int16_t sign);
void print_exponent(int32_t e);
