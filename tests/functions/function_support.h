// Helpers for the elementary-function tests: the distance between a stored
// result and a longer reference value in units of the last stored digit.
// Typing into W0, register forms and stack snapshots come from the shared
// support/number_forms.h.
#pragma once
#include <string>

#include "support/number_forms.h"

// |result - reference| in units of the last of `precision` significant
// digits (of the smaller number when the two lie either side of a power of
// ten). Both are in the "[-]0.DIGITSeEXPONENT" form (or
// "0"); the reference carries more digits than the result. Returns a large
// value when the signs differ or the magnitudes are far apart.
double units_off(const std::string &result, const std::string &reference, int precision);
