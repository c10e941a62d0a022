// Number display: prints W0 in fixed notation (rounded to fix_decimals
// decimals, thousands separated by commas) or in scientific notation (every
// stored digit, in groups of five, and a decimal exponent). SCI and FIX
// choose between them through `sci_mode` and `fix_decimals` (the settings).
#pragma once
#include <cstdint>

extern char last_printed;  // last character written by put_display_char

// Prints W0 without prefix or newline. Fixed notation changes W0, W1 and W2.
void display_number();

void put_display_char(char c);
void put_display_sign(int16_t sign);
void print_exponent(int32_t e);
