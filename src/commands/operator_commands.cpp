#include "commands/operator_commands.h"

#include "arith/add_subtract.h"
#include "arith/divide.h"
#include "arith/int_fract_round.h"
#include "arith/multiply.h"
#include "arith/number.h"
#include "commands/frames.h"

void command_add() { two_operand_frame(work_add); }
void command_subtract() { two_operand_frame(work_subtract); }
void command_multiply() { two_operand_frame(work_multiply); }
void command_divide() { two_operand_frame(work_divide); }

// y x % = y x x / 100: the product with its exponent lowered by two.
static int percent_routine() {
    if (!work_multiply()) return 0;
    W2.exponent = wrap_sub(W2.exponent, 2);
    return 1;
}
void command_percent() { two_operand_frame(percent_routine); }

void command_mod() {}  // TODO(operators issue)
void command_sqr() { one_operand_frame(work_multiply, 2, true); }
void command_int() { one_operand_frame(work_integer_part, 0); }
void command_fract() { one_operand_frame(work_fraction_part, 0); }
void command_chs() {}  // TODO(operators issue)
void command_abs() {}  // TODO(operators issue)
