// Exponentials: e^x by halving the fraction below 10^-7, the series of
// e^y - 1 and the doublings undone, times e^N for the integer part; e^x
// for very large |x| by splitting off decades; 10^x exactly for integers
// and as e^(f ln 10) shifted by the integer part otherwise.
// Argument in W0, result in W2; 0 after the message.
#pragma once
#include <cstdint>

[[nodiscard]] int work_exp();
[[nodiscard]] int work_exp10();

// Test probe, set by each work_exp that halves: how often the last one
// halved its fraction.
extern int16_t exp_halvings;
