#include "commands/register_commands.h"

// Not built yet: the register commands issue fills these in.
void command_sto() {}
void command_rcl() {}
void command_clrg() {}
void command_stom() {}
void command_rclm() {}
void command_view() {}
