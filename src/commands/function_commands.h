// The commands of the elementary functions and constants, each run through
// one of the operator frames.
#pragma once

void command_power();
void command_sqrt();
void command_reciprocal();
void command_fact();
void command_sin();
void command_asin();
void command_cos();
void command_acos();
void command_tan();
void command_atan();
void command_log();
void command_exp10();
void command_ln();
void command_expe();
void command_pi();
void command_e();
void command_sinh();
void command_cosh();
void command_tanh();
void command_asinh();
void command_acosh();
void command_atanh();
void command_comb();
void command_perm();
void command_gcd();
void command_lcm();
