// The arithmetic commands on the stack: + - * / % MOD SQR INT FRACT CHS ABS.
#pragma once

void command_add();
void command_subtract();
void command_multiply();
void command_divide();
void command_percent();
void command_mod();
void command_sqr();
void command_int();
void command_fract();
void command_chs();
void command_abs();
