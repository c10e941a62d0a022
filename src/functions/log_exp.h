// Natural and common logarithms, exponentials and the general power.
// One-argument routines take x in W0; work_power takes the base y in W1 and
// the exponent x in W0. Results in W2; 0 after the message.
#pragma once

[[nodiscard]] int work_ln();
[[nodiscard]] int work_log10();
[[nodiscard]] int work_exp();
[[nodiscard]] int work_exp10();
[[nodiscard]] int work_power();
