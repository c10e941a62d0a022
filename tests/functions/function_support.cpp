#include "functions/function_support.h"

#include <algorithm>
#include <cmath>

namespace {

struct Parsed {
    bool zero = true;
    bool negative = false;
    long exponent = 0;
    std::string digits;
};

Parsed parse(const std::string &form) {
    Parsed p;
    if (form == "0") return p;
    p.zero = false;
    size_t i = 0;
    if (form[0] == '-') p.negative = true, i = 1;
    size_t e = form.find('e');
    p.digits = form.substr(i + 2, e - i - 2);
    p.exponent = std::stol(form.substr(e + 1));
    return p;
}

}  // namespace

double units_off(const std::string &result, const std::string &reference, int precision) {
    Parsed r = parse(result), f = parse(reference);
    if (r.zero && f.zero) return 0;
    if (r.zero != f.zero || r.negative != f.negative) return 1e300;
    // Align both on the reference's grid: value = 0.digits x 10^exponent.
    long shift = f.exponent - r.exponent;
    if (shift < -1 || shift > 1) return 1e300;
    std::string a = r.digits, b = f.digits;
    // Across a power of ten the unit is the finer one of the two.
    if (shift == 1) a = "0" + a, precision += 1;
    if (shift == -1) b = "0" + b, precision += 1;
    size_t n = std::max(a.size(), b.size()) + 1;
    a.resize(n, '0'), b.resize(n, '0');
    // |a - b| as a digit string, then read its part above the unit.
    bool a_bigger = a > b;
    const std::string &hi = a_bigger ? a : b, &lo = a_bigger ? b : a;
    std::string d(n, '0');
    int borrow = 0;
    for (size_t i = n; i-- > 0;) {
        int v = (hi[i] - '0') - (lo[i] - '0') - borrow;
        borrow = v < 0;
        d[i] = (char)('0' + (v + 10) % 10);
    }
    // Units of 10^(exponent - precision): the first `precision` positions are
    // the whole units, the rest the fraction of a unit.
    double units = 0;
    for (size_t i = 0; i < n; i++) {
        if (d[i] == '0') continue;
        double power = (double)precision - 1 - (double)i;
        if (power > 300) return 1e300;
        units += (d[i] - '0') * std::pow(10.0, power);
    }
    return units;
}
