// y^n for an integer n by binary powering from the left: the integer case
// of the general power, and e^n inside the exponential.
// Base y (non-zero) in W1, the integer n (non-zero, |n| < 10^10) in W0;
// result in W2; 0 after the message (or, for a negative n whose power
// underflows to zero, without one).
#pragma once

[[nodiscard]] int work_integer_power();
