// Time-value-of-money commands: the five variables N I PV PMT FV (registers
// 1 to 5 of REG.VAR), stored from a freshly typed number or solved for, and
// the settings CF PF CD BE and CLRF.
#pragma once
#include <cstdint>

extern int16_t CF;       // compounding periods per year, 1 at start-up
extern int16_t PF;       // payment periods per year, 1 at start-up
extern int16_t cd_mode;  // 1: discrete compounding (D), 0: continuous (C)
extern int16_t be_mode;  // 1: payments at the end of each period (E), 0: at the beginning (B)

// Puts CF, PF, cd_mode and be_mode back to their start-up values.
void tvm_reset_settings();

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
