// Helpers for the elementary-function tests: typing a number into W0, the
// exact contents of a work register, the distance between a stored result
// and a longer reference value in units of the last stored digit, and
// stack snapshots for checking that a failed command changed nothing.
#pragma once
#include <string>
#include <vector>

// Parses a typed number into W0 at the current precision; false if refused.
bool enter_w0(const std::string &typed);

// All digits of W_k as "0.DIGITSeEXPONENT" ("0" for zero, "-0..." when negative).
std::string register_form(int k);

// |result - reference| in units of the last of `precision` significant
// digits (of the smaller number when the two lie either side of a power of
// ten). Both are in the "[-]0.DIGITSeEXPONENT" form (or
// "0"); the reference carries more digits than the result. Returns a large
// value when the signs differ or the magnitudes are far apart.
double units_off(const std::string &result, const std::string &reference, int precision);

// Every stack entry from the bottom, as stored_form of the record.
std::vector<std::string> stack_snapshot();
