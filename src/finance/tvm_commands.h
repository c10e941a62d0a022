// Time-value-of-money commands: the five variables N I PV PMT FV (registers
// 1 to 5 of REG.VAR), stored from a freshly typed number or solved for, and
// the settings CF PF CD BE (fields of the run's settings) and CLRF.
#pragma once
#include <cstdint>

// Stores the freshly typed top of the stack into the variable's register when
// number_entered is 1, otherwise solves for the variable.
void tvm_command(int32_t variable);

void command_n();
void command_i();
void command_pv();
void command_pmt();
void command_fv();
void command_cf();
void command_pf();
void command_cd();
void command_be();
void command_clrf();
