#include "commands/frames.h"

#include "arith/number.h"

void two_operand_frame(WorkRoutine routine) {
    if (stack_top < 1) return;
    work_from_stack(stack_top, 0);
    work_from_stack(stack_top - 1, 1);
    if (!routine()) return;
    stack_top--;
    work_to_stack(2, stack_top);
}

void one_operand_frame(WorkRoutine routine, int result_register, bool x_in_w1) {
    if (stack_top < 0) return;
    work_from_stack(stack_top, 0);
    if (x_in_w1) work_from_stack(stack_top, 1);
    if (!routine()) return;
    work_to_stack(result_register, stack_top);
}

void constant_frame(ConstantLoader loader) {
    if (!loader(0)) return;
    if (!stack_push_check()) return;
    stack_top++;
    work_to_stack(0, stack_top);
}

void sign_frame(SignEdit edit) {
    if (stack_top < 0) return;
    uint8_t *r = record_fetch_for_change(stack_file, stack_top);
    int16_t count = record_count(r);
    record_set_header(r, record_exponent(r), edit(record_sign(r), count), count);
}
