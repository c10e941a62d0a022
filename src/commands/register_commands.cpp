#include "commands/register_commands.h"

#include "arith/int_fract_round.h"
#include "arith/number.h"
#include "io/number_display.h"
#include "platform/console.h"
#include "platform/interrupt.h"
#include "platform/messages.h"
#include "platform/progress.h"

// Registers are reached only after record_reserve has made sure REG.VAR holds
// them: a register number beyond what the file can address is refused with
// "** Argument Invalid **", and a file that cannot grow with a disk error,
// in both cases before the stack has changed.

void command_sto() {
    if (stack_top < 1) return;
    int32_t n = pop_integer();
    if (n < 0) return;
    if (!record_reserve(register_file, n)) {
        stack_top++;  // the register number goes back on the stack
        return;
    }
    work_from_stack(stack_top, 0);
    work_to_register(0, n);
    stack_top--;
}

void command_rcl() {
    if (stack_top < 0) return;
    int32_t n = pop_integer();
    if (n < 0) return;
    if (!record_reserve(register_file, n)) {
        stack_top++;
        return;
    }
    stack_top++;
    work_from_register(n, 0);
    work_to_stack(0, stack_top);
}

// A long clearing (a large register file) shows its progress and is not cut
// short: half-cleared registers would be worse than either state. A Ctrl-C
// typed meanwhile is honoured once it is done, as after any other command:
// "** Interrupted **" and the rest of the line is dropped.
void command_clrg() {
    int32_t count = register_file->record_count;
    for (int32_t k = 0; k < count; k++) {
        progress_count("registers", k, count);
        record_store_zero(record_fetch_for_change(register_file, k));
    }
    (void)interrupted();
}

// Takes the control number aaa.bbbcc off the stack: a is its integer part,
// b the first three digits after the point, c the next two. The intermediate
// values are left in the records above the new top.
[[nodiscard]] static int pop_register_range(int32_t *a, int32_t *b, int32_t *c) {
    work_from_stack(stack_top, 0);
    *a = pop_integer();
    if (!work_fraction_part()) return 0;
    W0.exponent = wrap_add(W0.exponent, 3);
    stack_top++;
    work_to_stack(0, stack_top);
    *b = pop_integer();
    if (!work_fraction_part()) return 0;
    W0.exponent = wrap_add(W0.exponent, 2);
    stack_top++;
    work_to_stack(0, stack_top);
    *c = pop_integer();
    return 1;
}

// The registers a, a + c, ... up to b, or counted down from b.
struct RegisterRange {
    int32_t first;  // a
    int32_t last;   // b, at least a
    int32_t step;   // c, at least 1
};

// Takes the control number off a stack that is not empty. The first register
// is checked before anything changes: past it, no register of the range can
// lie beyond record_index_limit, since b has three digits. The control number
// is also kept in W1 so that a command refused later can put it back.
[[nodiscard]] static int take_register_range(RegisterRange *r) {
    int32_t top = stack_top;
    int32_t first = pop_integer();
    stack_top = top;
    if (first > record_index_limit(register_file->record_size)) return fail(msg_argument_invalid);
    work_from_stack(top, 1);
    int32_t a, b, c;
    if (!pop_register_range(&a, &b, &c)) {
        stack_top = top;
        work_to_stack(1, top);
        return 0;
    }
    r->first = a;
    r->last = b < a ? a : b;
    r->step = c == 0 ? 1 : c;
    return 1;
}

// Puts the control number, kept in W1, back on the stack of a refused command.
static void put_back_control_number() {
    stack_top++;
    work_to_stack(1, stack_top);
}

void command_view() {
    if (stack_top < 0) return;
    RegisterRange r;
    if (!take_register_range(&r)) return;
    if (r.first >= 0) {
        int32_t highest = r.first + (r.last - r.first) / r.step * r.step;
        if (!record_reserve(register_file, highest)) return put_back_control_number();
        // The display uses W1, so the control number waits in its record
        // above the top, from where an interrupted listing takes it back.
        work_to_stack(1, stack_top + 1);
        for (int32_t i = r.first; i <= r.last; i += r.step) {
            progress_count("registers", i, r.last);
            if (interrupted()) {
                stack_top++;
                return;
            }
            work_from_register(i, 0);
            out_format("%i =>", (int)i);
            display_number();
            out_char('\n');
        }
    }
    out_char('\n');
    number_entered = 0;
}

// Pops entries into registers a, a + c, ..., the top into register a, until
// the range or the stack runs out.
void command_stom() {
    if (stack_top < 0) return;
    RegisterRange r;
    if (!take_register_range(&r)) return;
    if (r.first < 0 || stack_top < 0) return;
    int32_t in_range = (r.last - r.first) / r.step + 1;
    int32_t stored = in_range < stack_top + 1 ? in_range : stack_top + 1;
    if (!record_reserve(register_file, r.first + (stored - 1) * r.step)) return put_back_control_number();
    // At most a thousand quick moves follow (b has three digits): a request
    // is taken before the first, so an interrupted STOM has moved nothing.
    if (interrupted()) return put_back_control_number();
    for (int32_t i = r.first; i <= r.last && stack_top >= 0; i += r.step) {
        work_from_stack(stack_top, 0);
        work_to_register(0, i);
        stack_top--;
    }
}

// Pushes registers b, b - c, ... down to a (and not below 0), so that the
// lowest register visited ends on top.
void command_rclm() {
    if (stack_top < 0) return;
    RegisterRange r;
    if (!take_register_range(&r)) return;
    int32_t lowest = r.first < 0 ? 0 : r.first;
    if (r.last < lowest) return;
    int32_t pushes = (r.last - lowest) / r.step + 1;
    if (!record_reserve(register_file, r.last) || !record_reserve(stack_file, stack_top + pushes))
        return put_back_control_number();
    int32_t top = stack_top;
    for (int32_t i = r.last; i >= r.first && i >= 0; i -= r.step) {
        if (interrupted()) {
            stack_top = top;  // the pushed copies are dropped again
            return put_back_control_number();
        }
        stack_top++;
        work_from_register(i, 0);
        work_to_stack(0, stack_top);
    }
}
