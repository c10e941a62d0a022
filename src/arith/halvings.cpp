#include "arith/halvings.h"

#include <cassert>

#include "arith/limbs.h"
#include "arith/number.h"
#include "arith/precision.h"

namespace {

constexpr uint32_t ten_to(int k) {
    uint32_t p = 1;
    for (int i = 0; i < k; i++) p *= 10;
    return p;
}

// Decimal places kept below W0's last digit: each halving moves the last
// digit down by one place at most, and four halvings divide by 16, so the
// exponent falls by one at least every four: from below 10 to -40 at the
// lowest takes at most 200 halvings.
constexpr int spare_places = 210;

// The value of W0 as an integer X of limbs in units 10^unit: every
// halving of X is exact, since X keeps a factor 10 for each spare place.
struct Halved {
    uint32_t x[max_limbs + 2];
    int n;

    int digits() const { return limbs_digit_count(x, n); }

    void halve() {
        uint32_t r = 0;
        for (int i = n - 1; i >= 0; i--) {
            uint32_t v = x[i];
            x[i] = (r * (limb_base / 2)) + v / 2;
            r = v & 1u;
        }
        assert(r == 0);
        while (n > 0 && x[n - 1] == 0) n--;
    }

    // Zeros the digits below decimal place p (the units of X being place 0).
    void cut_below(int p) {
        int q = p / limb_digits;
        for (int i = 0; i < q && i < n; i++) x[i] = 0;
        if (q < n) x[q] -= x[q] % ten_to(p % limb_digits);
    }

    // Decimal places of zeros at the end of X (non-zero).
    int trailing_zeros() const {
        int i = 0;
        while (x[i] == 0) i++;
        int z = limb_digits * i;
        for (uint32_t v = x[i]; v % 10 == 0; v /= 10) z++;
        return z;
    }
};

}  // namespace

int work_halve_while_at_least(int32_t exponent) {
    if (W0.exponent < exponent) return 0;
    assert(W0.sign == sign_plus && W0.count > 0 && W0.exponent < 10 && exponent >= -40);
    const int c0 = W0.count;
    int32_t e = W0.exponent;
    int c = c0;
    // X = W0 / 10^unit with unit = e - c0 - spare_places: c0 + spare_places digits.
    const int32_t unit = e - c0 - spare_places;
    Halved h;
    h.n = limbs_from_padded_digits(W0.digits, c0, c0 + spare_places, h.x);
    int halvings = 0;
    while (e >= exponent) {
        assert(e - unit - c >= 1);  // places left below the last digit
        h.halve();
        const int places = h.digits();
        const bool kept_leading = places == e - unit;
        if (kept_leading && c + 1 <= work_digits) {
            c++;  // the exact half, its last digit counted even when 0
        } else {
            e = unit + places;
            if (places > work_digits) h.cut_below(places - work_digits);
            c = places - h.trailing_zeros();
        }
        halvings++;
    }
    // W0 = the first c digits of X, which has e - unit digits.
    const int all = e - unit;
    int16_t digits[max_buffer_digits + spare_places];
    limbs_to_digits(h.x, h.n, digits, all);
    work_clear(0);
    W0.exponent = e;
    W0.sign = sign_plus;
    W0.count = (int16_t)c;
    for (int i = 0; i < c; i++) W0.digits[i] = digits[i];
    return halvings;
}
