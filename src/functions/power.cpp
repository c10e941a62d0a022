/*
 * Peels off zero operands and oversized exponents, then picks integer powering or the logarithm
 * route.
 */
#include "functions/power.h"

#include "arith/number.h"
#include "functions/exponential.h"
#include "functions/formula.h"
#include "functions/integer_power.h"
#include "functions/logarithm.h"
#include "functions/saved_block.h"
#include "platform/messages.h"

int work_power() {
    // Tested before the exponent, so 0^0 gives 0, not 1.
    if (W1.count == 0) return zero_result();
    if (W0.count == 0) return integer_result(1);
    // An |x| of 10^9 or more fails even for base 1.
    if (W0.exponent > 9) return fail(msg_overflow);
    if (is_integer(W0)) return work_integer_power();
    // e^(x ln y), x kept in B while ln y is formed.
    SavedBlock B;
    if (!B.allocate(1)) return 0;
    work_save(0, &B[0]);
    // A negative base with fractional x fails here, in work_ln.
    if (!apply(work_ln, w1())) return 0;
    if (!product(w2(), B[0])) return 0;
    B.release();
    return apply(work_exp, w2());
}
