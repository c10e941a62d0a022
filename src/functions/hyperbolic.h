// The hyperbolic functions and their inverses, built on the exponential,
// the logarithm and the square root with ten more digits than the precision
// (up to the largest precision) while they run:
// - near zero from series that never subtract (sinh by its Taylor series,
//   the inverses through artanh y = y + y^3/3 + y^5/5 + ...), so that tiny
//   arguments keep every digit;
// - elsewhere from e^|x| = 10^n e^r with r = |x| - n ln 10 formed exactly
//   from 1100 digits of ln 10, so that arguments far beyond what EXPE takes
//   (sinh 2000000000 is about 10^868588963) come out to the last digit, and
//   "** Overflow **" only when the result leaves the exponent range.
// Argument in W0, result in W2; 0 after the message. ACOSH below 1 and ATANH
// at or beyond +-1 give "** Argument Invalid **".
#pragma once

[[nodiscard]] int work_sinh();
[[nodiscard]] int work_cosh();
[[nodiscard]] int work_tanh();
[[nodiscard]] int work_asinh();
[[nodiscard]] int work_acosh();
[[nodiscard]] int work_atanh();
