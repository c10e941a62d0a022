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
// within the guard's scope; the one in force at its start is set again at
// the end if it differs.
struct PrecisionRestorer {
    int16_t saved;
    PrecisionRestorer() : saved(precision) {}
    PrecisionRestorer(const PrecisionRestorer &) = delete;
    PrecisionRestorer &operator=(const PrecisionRestorer &) = delete;
    ~PrecisionRestorer() {
        if (precision != saved) set_precision(saved);
    }
};
