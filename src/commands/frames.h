// The four frames shared by the computing commands: each takes the operands
// from the top of the stack into work registers, calls one routine, and
// stores its result back only when the routine succeeded, so a failing
// command leaves every operand on the stack as it was. The sign frame alone
// works on the top record itself. Every frame that succeeds keeps a copy of
// its top operand as it stood on the stack, the last x.
#pragma once
#include <cstdint>

using WorkRoutine = int (*)();
using ConstantLoader = int (*)(int k);

// y x -> routine(W1 = y, W0 = x) left in W2; nothing happens with fewer than two entries.
void two_operand_frame(WorkRoutine routine);

// x -> routine(W0 = x, and W1 = x when x_in_w1) left in register result_register.
void one_operand_frame(WorkRoutine routine, int result_register = 2, bool x_in_w1 = false);

// Pushes a constant loaded into W0 with work_digits digits.
void constant_frame(ConstantLoader loader);

// Gives a record's new sign from its sign and count.
using SignEdit = int16_t (*)(int16_t sign, int16_t count);

// Rewrites the sign field of the top record in place; no work register is
// involved, so the stored digits and count stay exactly as they were.
void sign_frame(SignEdit edit);

// The top operand of the latest operator or function command that
// succeeded, as a copy of its stack record; nullptr before any.
const uint8_t *last_x_record();

// Keeps the top stack record as the last x (for commands with steps of
// their own that succeed without a frame, as y 0 MOD).
void remember_last_x();
