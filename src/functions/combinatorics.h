// Binomial coefficients, permutations, greatest common divisor and least
// common multiple of two integers y (W1) and x (W0); result in W2, 0 after
// the message: "** Negative Argument **" when either is negative, then
// "** Argument not Integer **" when either has a fraction, "** Overflow **"
// when the result leaves the exponent range.
//
// Each result is exactly the true value cut to the precision:
// - GCD and LCM on exact decimal integers: the stored digits without their
//   factors 2 and 5, those factors counted apart with the trailing zeros
//   (so 1E900000000 and the like cost nothing);
// - COMB and PERM as products cut to the working length with ten or more
//   guard digits, factors gathered into machine words first: COMB over the
//   prime powers of the coefficient (Legendre's formula) when that is the
//   shorter product, else over its numerator and denominator; a bound on
//   the cuts tells whether the stored digits are settled, and the product
//   is taken again with more digits when they are not. A product that no
//   cut touched is exact.
// COMB and PERM with x > y give 0 (no way to choose more than there are).
#pragma once

[[nodiscard]] int work_comb();
[[nodiscard]] int work_perm();
[[nodiscard]] int work_gcd();
[[nodiscard]] int work_lcm();
