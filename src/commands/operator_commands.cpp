#include "commands/operator_commands.h"

#include "arith/add_subtract.h"
#include "arith/divide.h"
#include "arith/int_fract_round.h"
#include "arith/multiply.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "commands/frames.h"
#include "platform/messages.h"

void command_add() { two_operand_frame(work_add); }
void command_subtract() { two_operand_frame(work_subtract); }
void command_multiply() { two_operand_frame(work_multiply); }
void command_divide() { two_operand_frame(work_divide); }

// y x % = y x x / 100: the product with its exponent lowered by two. A
// product near the bottom of the range can fall below it here; normalising
// again makes it zero rather than storing an exponent out of range.
static int percent_routine() {
    if (!work_multiply()) return 0;
    if (W2.count == 0) return 1;
    W2.exponent = wrap_sub(W2.exponent, 2);
    return work_normalize(2);
}
void command_percent() { two_operand_frame(percent_routine); }

// y x MOD: y - x trunc(y / x), brought to the sign of x by adding x once.
// Both steps are done exactly on the digits (work_modulo): through work
// registers the product x trunc(y / x) would be cut to work_digits digits and
// the remainder lose its low digits whenever the quotient has more than a few
// integer digits, and adding x to a remainder far below it would drop the
// remainder. A quotient of more than work_digits digits before the point is
// refused: its remainder would need all those digits.
static int mod_routine() {
    if (!work_divide()) return 0;
    // The normalised quotient's exponent is its number of digits before the point.
    if (W2.exponent > work_digits) return fail(msg_argument_invalid);
    work_from_stack(stack_top - 1, 1);  // the division used up y; x is still in W0
    return work_modulo();
}

void command_mod() {
    if (stack_top < 1) return;
    // y 0 MOD gives y: the zero divisor is dropped, with no message.
    if (record_sign(record_fetch(stack_file, stack_top)) == sign_zero) {
        remember_last_x();
        stack_top--;
        return;
    }
    two_operand_frame(mod_routine);
}
void command_sqr() { one_operand_frame(work_multiply, 2, true); }
void command_int() { one_operand_frame(work_integer_part, 0); }
void command_fract() { one_operand_frame(work_fraction_part, 0); }

// The sign commands edit the top record's sign field in place, so every
// stored digit stays, even beyond the current precision.
static int16_t negated(int16_t sign, int16_t count) { return count != 0 ? flip_sign(sign) : sign; }
static int16_t absolute(int16_t sign, int16_t) { return sign == sign_minus ? sign_plus : sign; }
void command_chs() { sign_frame(negated); }
void command_abs() { sign_frame(absolute); }
