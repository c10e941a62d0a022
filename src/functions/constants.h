// The constant table: fifteen transcendental values to 1100 significant
// digits, truncated, and one loader per entry that copies it into a work
// register cut to work_digits digits.
#pragma once

// Each loads into work register k and returns the normalisation's result (1).
int load_pi(int k);
int load_half_pi(int k);
int load_e(int k);
int load_ln_10(int k);
int load_ln_0_9(int k);
int load_ln_0_99(int k);
int load_ln_0_999(int k);
int load_ln_0_9999(int k);
int load_ln_0_99999(int k);
int load_sin_0_1(int k);
int load_sin_0_01(int k);
int load_sin_0_001(int k);
int load_cos_0_1(int k);
int load_cos_0_01(int k);
int load_cos_0_001(int k);
