// Number entry: reads a typed word as a decimal number into W0 and pushes it.
// Form: [sign] digits [. digits] [E [sign] up to 9 digits], at most
// `precision` mantissa digits (leading zeros included); a word that begins
// with E stands for the mantissa 1.
#pragma once

// Parses the word into W0; 0 after printing the error line or "** Overflow **".
[[nodiscard]] int parse_number(const char *word);

// Parses the word and pushes it as the new top; 0 when it is no number.
[[nodiscard]] int enter_number(const char *word);

// Prints "error: " and the word with the marker after its position-th character.
void print_entry_error(const char *word, int position);

// The character placed after the offending one in an error line.
constexpr char entry_error_marker = 0x11;
