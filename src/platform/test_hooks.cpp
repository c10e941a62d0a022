/*
 * Gives each hook its off value: -1 for budgets and countdowns, false or 0 for switches.
 */
#include "platform/test_hooks.h"

int64_t interrupt_budget = -1;
int64_t interrupt_work_budget = -1;
int saved_block_fail_after = -1;
bool limb_conversions_avoid_avx2 = false;
bool series_plain_only = false;
int series_undecided_after = -1;
int sqrt_plain_steps = 0;
int sqrt_integer_root_off = 0;
int tan_one_series_off = 0;
