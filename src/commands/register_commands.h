// Register commands: numbered registers kept as records of REG.VAR, single
// (STO, RCL), all (CLRG) or a range given by a control number aaa.bbbcc
// (STOM, RCLM, VIEW).
#pragma once

void command_sto();
void command_rcl();
void command_clrg();
void command_stom();
void command_rclm();
void command_view();
