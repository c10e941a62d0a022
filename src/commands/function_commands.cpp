/*
 * Binds each function command to a work routine through the frame matching its operand count. The
 * frame loads W0, and W1 for two operands, then stores W2 if the routine returns nonzero.
 * Constants have no operand and are pushed from W0 instead.
 */
#include "commands/function_commands.h"

#include "arith/int_fract_round.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "commands/frames.h"
#include "functions/combinatorics.h"
#include "functions/constants.h"
#include "functions/exponential.h"
#include "functions/hyperbolic.h"
#include "functions/logarithm.h"
#include "functions/power.h"
#include "functions/roots.h"

// y x ^: the power rounded half-up to the precision, the only function
// result that is rounded rather than cut.
static int power_rounded() {
    // A failed power returns before the rounding, and the 0 makes the frame keep both operands.
    if (!work_power()) return 0;
    // Rounds in W2 itself, because that is the register the two-operand frame stores.
    return work_round(2, precision);
}

void command_power() { two_operand_frame(power_rounded); }
void command_sqrt() { one_operand_frame(work_sqrt); }
void command_reciprocal() { one_operand_frame(work_reciprocal); }
void command_fact() { one_operand_frame(work_factorial); }
void command_log() { one_operand_frame(work_log10); }
void command_exp10() { one_operand_frame(work_exp10); }
void command_ln() { one_operand_frame(work_ln); }
void command_expe() { one_operand_frame(work_exp); }
void command_pi() { constant_frame(load_pi); }
void command_e() { constant_frame(load_e); }
void command_sinh() { one_operand_frame(work_sinh); }
void command_cosh() { one_operand_frame(work_cosh); }
void command_tanh() { one_operand_frame(work_tanh); }
void command_asinh() { one_operand_frame(work_asinh); }
void command_acosh() { one_operand_frame(work_acosh); }
void command_atanh() { one_operand_frame(work_atanh); }
// Operand order matters here: with 5 2 on the stack, the routine finds 5 in W1 and 2 in W0.
void command_comb() { two_operand_frame(work_comb); }
void command_perm() { two_operand_frame(work_perm); }
void command_gcd() { two_operand_frame(work_gcd); }
void command_lcm() { two_operand_frame(work_lcm); }
