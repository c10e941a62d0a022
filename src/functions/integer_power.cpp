#include "functions/integer_power.h"

#include <cstdint>

#include "arith/number.h"
#include "functions/formula.h"
#include "functions/saved_block.h"

namespace {

// y^n for the integer n = |x| < 10^9 by binary powering from the left, B
// holding y (also in W1). Result in W2; *underflow set when a product fell
// to zero.
int power_by_squaring(int32_t n, const SavedNumber &B, bool *underflow) {
    // The bits of n below its leading 1, followed by a marker bit.
    uint32_t M = 2u * (uint32_t)n + 1u;
    while (!(M & 0x80000000u)) M <<= 1;
    M <<= 1;
    work_copy(1, 2);
    while (M != 0x80000000u) {
        if (!product(w2(), w2())) return 0;
        if (W2.count == 0) return *underflow = true, 1;
        if (M & 0x80000000u) {
            if (!product(w2(), B)) return 0;
            if (W2.count == 0) return *underflow = true, 1;
        }
        M <<= 1;
    }
    return 1;
}

}  // namespace

int work_integer_power() {
    SavedBlock B;
    if (!B.allocate(1)) return 0;
    work_save(1, &B[0]);
    bool negative = W0.sign == sign_minus;
    int32_t n = leading_integer(W0, W0.exponent);
    bool underflow = false;
    int result = power_by_squaring(n, B[0], &underflow);
    B.release();
    if (!result) return 0;
    // A power below the exponent range is zero; its reciprocal cannot be
    // represented, so that fails without a message.
    if (underflow) {
        work_clear(2);
        return negative ? 0 : 1;
    }
    if (negative) return quotient(integer(1), w2());
    return 1;
}
