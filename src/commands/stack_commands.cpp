#include "commands/stack_commands.h"

#include "arith/number.h"
#include "commands/frames.h"
#include "io/number_display.h"
#include "platform/console.h"
#include "platform/interrupt.h"
#include "platform/messages.h"

// Pushes a copy of stack record i through W0. Refused, with the stack as it
// was, when the stack file cannot take one more record.
static void push_copy_of(int32_t i) {
    if (!stack_push_check()) return;
    work_from_stack(i, 0);
    stack_top++;
    work_to_stack(0, stack_top);
}

void command_drop() {
    if (stack_top < 0) return;
    stack_top--;
}

void command_dup() {
    if (stack_top < 0) return;
    push_copy_of(stack_top);
}

void command_swap() {
    if (stack_top < 1) return;
    work_from_stack(stack_top, 0);
    work_from_stack(stack_top - 1, 1);
    work_to_stack(1, stack_top);
    work_to_stack(0, stack_top - 1);
}

void command_rot() {
    if (stack_top < 2) return;
    work_from_stack(stack_top - 2, 0);
    work_from_stack(stack_top - 1, 1);
    work_to_stack(1, stack_top - 2);
    work_from_stack(stack_top, 1);
    work_to_stack(1, stack_top - 1);
    work_to_stack(0, stack_top);
}

void command_over() {
    if (stack_top < 1) return;
    push_copy_of(stack_top - 1);
}

// PICK and ROLL name a level by a count on top of the stack; the count is
// consumed even when it names no level below it.
void command_pick() {
    int32_t n = pop_integer();
    if (n < 0 || n > stack_top) return;
    push_copy_of(stack_top - n);
}

// Undoes the first moves of an interrupted ROLL: entries bottom ... moved - 1
// went one level down and the entry from bottom waits in W0. The count,
// still in its record above the top, goes back on the stack.
static void unroll(int32_t bottom, int32_t moved) {
    for (int32_t i = moved - 1; i >= bottom; i--) {
        work_from_stack(i, 1);
        work_to_stack(1, i + 1);
    }
    work_to_stack(0, bottom);
    stack_top++;
}

void command_roll() {
    int32_t n = pop_integer();
    if (n <= 0 || n > stack_top) return;
    int32_t bottom = stack_top - n;
    work_from_stack(bottom, 0);
    for (int32_t i = bottom; i < stack_top; i++) {
        if (interrupted()) return unroll(bottom, i);  // a deep roll of a long stack
        work_from_stack(i + 1, 1);
        work_to_stack(1, i);
    }
    work_to_stack(0, stack_top);
}

void command_clst() { stack_top = -1; }

void command_shows() {
    for (int32_t i = stack_top; i >= 0; i--) {
        if (interrupted()) return;  // a long listing stops; the stack is untouched
        work_from_stack(i, 0);
        out_format("%i=>", (int)(stack_top - i));
        display_number();
        out_char('\n');
    }
    out_char('\n');
    number_entered = 0;
}

void command_lastx() {
    const uint8_t *x = last_x_record();
    if (!x) {
        (void)fail(msg_no_last_x);
        return;
    }
    if (!stack_push_check()) return;
    work_from_record_bytes(x, 0);
    stack_top++;
    work_to_stack(0, stack_top);
}

void command_depth() {
    if (!stack_push_check()) return;
    work_set_integer(0, stack_top + 1);
    stack_top++;
    work_to_stack(0, stack_top);
}
