// The precision: setting it recomputes the working lengths that follow from
// it (the fields themselves are settings, platform/settings.h), and keeps
// the high-water mark of the digit positions ever used.
#pragma once
#include <cstdint>

#include "platform/settings.h"

// Highest buffer_digits in force since start-up: a clear zeroes this far, so
// digits left by work at a higher precision never reappear after PREC lowers it.
extern int16_t clear_digits;

// Sets precision and recomputes work_digits and buffer_digits.
void set_precision(int16_t p);
