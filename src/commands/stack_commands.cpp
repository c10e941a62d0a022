#include "commands/stack_commands.h"

// Not built yet: the stack commands issue fills these in.
void command_drop() {}
void command_dup() {}
void command_swap() {}
void command_rot() {}
void command_over() {}
void command_pick() {}
void command_roll() {}
void command_clst() {}
void command_shows() {}
