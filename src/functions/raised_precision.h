// A temporarily raised precision for the routines that carry guard digits
// of their own beyond work_digits: the guard sets the precision `extra`
// digits higher (not beyond the largest) and puts the user's precision back
// when it ends, on every path. Results are cut to the user's precision when
// they are stored.
#pragma once
#include "arith/number.h"
#include "arith/precision.h"

struct RaisedPrecision {
    int16_t saved = precision;
    explicit RaisedPrecision(int extra) {
        int p = precision + extra;
        set_precision((int16_t)(p < max_precision ? p : max_precision));
    }
    ~RaisedPrecision() { set_precision(saved); }
    RaisedPrecision(const RaisedPrecision &) = delete;
    RaisedPrecision &operator=(const RaisedPrecision &) = delete;
};
