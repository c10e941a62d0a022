/*
 * Runs a command's routine between the stack and the work registers and maintains the last x. The
 * operand frames copy the top record first, call the routine, store its result and only then
 * publish the copy, so a routine returning 0 leaves last x alone too.
 */
#include "commands/frames.h"

#include <cstring>

#include "arith/number.h"

static uint8_t last_x[number_record_size];
static bool have_last_x = false;

const uint8_t *last_x_record() { return have_last_x ? last_x : nullptr; }

void remember_last_x() {
    std::memcpy(last_x, record_fetch(stack_file, stack_top), number_record_size);
    have_last_x = true;
}

// The top record as it stands before a command, kept as the last x once the
// command has succeeded.
struct TopOperand {
    uint8_t bytes[number_record_size];
    TopOperand() { std::memcpy(bytes, record_fetch(stack_file, stack_top), number_record_size); }
    void keep() const {
        std::memcpy(last_x, bytes, number_record_size);
        have_last_x = true;
    }
};

void two_operand_frame(WorkRoutine routine) {
    if (stack_top < 1) return;
    TopOperand x;
    work_from_stack(stack_top, 0);
    work_from_stack(stack_top - 1, 1);
    if (!routine()) return;
    // The result takes over y's record, one level down.
    stack_top--;
    work_to_stack(2, stack_top);
    x.keep();
}

void one_operand_frame(WorkRoutine routine, int result_register, bool x_in_w1) {
    if (stack_top < 0) return;
    // Copied now because the result overwrites this same record.
    TopOperand x;
    work_from_stack(stack_top, 0);
    if (x_in_w1) work_from_stack(stack_top, 1);
    if (!routine()) return;
    work_to_stack(result_register, stack_top);
    x.keep();
}

void constant_frame(ConstantLoader loader) {
    // Both checks precede the push, and last x stays as it was since no operand is consumed.
    if (!loader(0)) return;
    if (!stack_push_check()) return;
    stack_top++;
    work_to_stack(0, stack_top);
}

void sign_frame(SignEdit edit) {
    if (stack_top < 0) return;
    // Must precede the edit, which changes the record in place; nothing after it can refuse.
    remember_last_x();
    uint8_t *r = record_fetch_for_change(stack_file, stack_top);
    int16_t count = record_count(r);
    record_set_header(r, record_exponent(r), edit(record_sign(r), count), count);
}
