// Time-value-of-money commands: the five variables N I PV PMT FV (registers
// 1 to 5 of REG.VAR), stored from a freshly typed number or solved for, and
// the settings CF PF CD BE and CLRF.
#pragma once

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
