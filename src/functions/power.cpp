#include "functions/power.h"

#include "arith/number.h"
#include "functions/exponential.h"
#include "functions/formula.h"
#include "functions/integer_power.h"
#include "functions/logarithm.h"
#include "functions/saved_block.h"
#include "platform/messages.h"

// Whether x in W0 is an integer (zero included).
static bool w0_is_integer() { return W0.count <= W0.exponent; }

int work_power() {
    if (W1.count == 0) {
        work_clear(2);
        return 1;
    }
    if (W0.count == 0) {
        work_set_integer(2, 1);
        return 1;
    }
    if (W0.exponent > 9) return fail(msg_overflow);
    if (w0_is_integer()) return work_integer_power();
    // e^(x ln y), x kept in B while ln y is formed.
    SavedBlock B;
    if (!B.allocate(1)) return 0;
    work_save(0, &B[0]);
    work_copy(1, 0);
    if (!work_ln()) return 0;
    if (!product(w2(), B[0])) return 0;
    B.release();
    work_copy(2, 0);
    return work_exp();
}
