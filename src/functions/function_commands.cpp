#include "functions/function_commands.h"

// Not built yet: the elementary functions issue fills these in.
void command_power() {}
void command_sqrt() {}
void command_reciprocal() {}
void command_fact() {}
void command_log() {}
void command_exp10() {}
void command_ln() {}
void command_expe() {}
void command_pi() {}
void command_e() {}
