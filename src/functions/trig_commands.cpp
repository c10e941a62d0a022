#include "functions/function_commands.h"

// Not built yet: the circular functions issue fills these in.
void command_sin() {}
void command_asin() {}
void command_cos() {}
void command_acos() {}
void command_tan() {}
void command_atan() {}
