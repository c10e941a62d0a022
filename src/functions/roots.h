// Square root (Newton's iteration at doubling precision, whose end is taken
// from the exact integer square root where it is proved to be that), reciprocal,
// factorial, and the halving step shared with the exponential.
// Argument in W0, result in W2; 0 after the message.
#pragma once

[[nodiscard]] int work_sqrt();
[[nodiscard]] int work_reciprocal();
[[nodiscard]] int work_factorial();
// W2 = Wsource / 2 (source is 0 or 1), truncated to work_digits digits.
void work_halve(int source);

// W2 = the 4- to 5-digit starting estimate of the root of W0 > 0.
void sqrt_estimate();

// Full-precision Newton steps after which the square root stops even if the
// iterates never settle (they settle or alternate within a few steps).
constexpr int sqrt_full_precision_steps = 40;
// Test probe: set by each work_sqrt to 1 when its iterates ended alternating
// between two neighbouring values, else 0.
extern int sqrt_ended_alternating;
// Test probe: set by each work_sqrt to the number of its full-length steps
// whose quotient came from the square of the iterate instead of a division.
extern int sqrt_squared_steps;
// Test probe: set by each work_sqrt to 1 when its root came from the integer
// square root at the full length, else 0.
extern int sqrt_integer_root;
