#include "functions/constants.h"

#include <cassert>
#include <cstring>

#include "arith/number.h"
#include "arith/precision.h"

// Writes the first work_digits digits of entry e into register k and
// normalises, which drops trailing zeros and clears the positions after them.
//
// The digits of every entry are unpacked from the table's text once, on the
// first load, into the one-digit-per-word form of a register.
namespace {
constexpr int entry_count = constant_count;
constexpr int unpacked_digits = 1200;  // more than any entry's text holds

struct UnpackedConstants {
    int16_t digits[entry_count][unpacked_digits];
    int16_t count[entry_count];  // digits the entry's text has
    UnpackedConstants() {
        for (int e = 0; e < entry_count; e++) {
            int written = 0;
            for (const char *piece : constant_table[e].pieces)
                for (const char *p = piece; *p != '\0' && written < unpacked_digits; p++)
                    digits[e][written++] = (int16_t)(*p - '0');
            assert(written < unpacked_digits);
            count[e] = (int16_t)written;
        }
    }
};
}  // namespace

static int load_constant(int e, int k) {
    static const UnpackedConstants unpacked;
    assert(e >= 0 && e < entry_count);
    const ConstantEntry &c = constant_table[e];
    WorkRegister &w = work_register(k);
    w.exponent = c.exponent;
    w.sign = c.sign == '-' ? sign_minus : sign_plus;
    w.count = work_digits;
    int written = unpacked.count[e] < work_digits ? unpacked.count[e] : work_digits;
    std::memcpy(w.digits, unpacked.digits[e], (size_t)written * sizeof w.digits[0]);
    return work_normalize(k);
}

int load_pi(int k) { return load_constant(0, k); }
int load_half_pi(int k) { return load_constant(1, k); }
int load_e(int k) { return load_constant(2, k); }
int load_ln_10(int k) { return load_constant(3, k); }
int load_ln_0_9(int k) { return load_constant(4, k); }
int load_ln_0_99(int k) { return load_constant(5, k); }
int load_ln_0_999(int k) { return load_constant(6, k); }
int load_ln_0_9999(int k) { return load_constant(7, k); }
int load_ln_0_99999(int k) { return load_constant(8, k); }
int load_sin_0_1(int k) { return load_constant(9, k); }
int load_sin_0_01(int k) { return load_constant(10, k); }
int load_sin_0_001(int k) { return load_constant(11, k); }
int load_cos_0_1(int k) { return load_constant(12, k); }
int load_cos_0_01(int k) { return load_constant(13, k); }
int load_cos_0_001(int k) { return load_constant(14, k); }
