// Stack commands: rearrange, copy, drop and list the entries of the stack
// without computing with them. Every moved entry passes through a work
// register and is stored again at the current precision.
#pragma once

void command_drop();
void command_dup();
void command_swap();
void command_rot();
void command_over();
void command_pick();
void command_roll();
void command_clst();
void command_shows();
// LASTX: pushes the last x (frames.h), or prints "** No last x **".
void command_lastx();
// DEPTH: pushes the number of entries on the stack.
void command_depth();
