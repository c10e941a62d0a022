// Scoped changes of the working length: a routine that needs more (or, for
// the first Newton steps of a root, fewer) digits for a while sets them
// through a guard, and the old length is back on every path out.
#pragma once
#include <cstdint>

#include "arith/precision.h"

// work_digits alone raised (or lowered) to `digits` for the guard's scope;
// the precision and the buffer length stay as they are.
struct LongerWorkDigits {
    int16_t saved;
    explicit LongerWorkDigits(int digits) : saved(work_digits) { work_digits = (int16_t)digits; }
    LongerWorkDigits(const LongerWorkDigits &) = delete;
    LongerWorkDigits &operator=(const LongerWorkDigits &) = delete;
    ~LongerWorkDigits() { work_digits = saved; }
};

// The precision (and with it work_digits and buffer_digits) free to change
// within the guard's scope; at its end all three are as they were at its
// start, so a routine that sets the precision as it goes (the square root)
// also keeps a working length its caller has set through LongerWorkDigits.
struct PrecisionRestorer {
    int16_t saved;
    int16_t saved_work_digits;
    int16_t saved_buffer_digits;
    PrecisionRestorer() : saved(precision), saved_work_digits(work_digits), saved_buffer_digits(buffer_digits) {}
    PrecisionRestorer(const PrecisionRestorer &) = delete;
    PrecisionRestorer &operator=(const PrecisionRestorer &) = delete;
    ~PrecisionRestorer() {
        if (precision != saved) set_precision(saved);
        work_digits = saved_work_digits;
        buffer_digits = saved_buffer_digits;
    }
};
