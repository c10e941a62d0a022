// The logarithm's reduction of a mantissa in W0: m = m x (1 - 10^-k) in
// place, step after step while a test of m's leading digits holds, carried
// in base 10^8 limbs with the same digits as the subtraction of the digits
// shifted k places right, done position by position.
#pragma once
#include <cstdint>

// W0's digits d times (1 - 10^-k) (1 <= k <= 5), as often as more(d, k)
// holds before a step (d being W0's digit words, the first k + 1 of them
// read); returns the number of steps. A step subtracts from the digit words
// 0 ... c + k - 1 (c the count) the words 0 ... c - 1 shifted k places
// right, exactly, the words past the count taking part as they stand;
// while the count is below work_digits it grows by k, so the product is
// exact, and after that it stays, the product then being cut.
int work_times_nines_while(int k, bool (*more)(const int16_t *digits, int k));
