/*
 * Ties constant and one-operand commands to their arithmetic by passing a routine's pointer to a
 * shared frame.
 */
#include "functions/function_commands.h"

#include "commands/frames.h"
#include "functions/constants.h"
#include "functions/roots.h"

// Not built yet: filled in with their routines.
void command_power() {}
void command_log() {}
void command_exp10() {}
void command_ln() {}
void command_expe() {}

void command_pi() { constant_frame(load_pi); }
void command_e() { constant_frame(load_e); }

// work_sqrt reads W0, leaves the root in W2 and returns 0 on failure.
void command_sqrt() { one_operand_frame(work_sqrt); }
void command_reciprocal() { one_operand_frame(work_reciprocal); }
void command_fact() { one_operand_frame(work_factorial); }
