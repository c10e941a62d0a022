// A chain of truncating multiplications by consecutive integers, as FACT
// does them: W2 = W2 x first, then x (first + 1), ... x last, each product
// cut to work_digits significant digits exactly as work_multiply cuts it.
// The cut products are formed several factors at a time on base 10^8 limbs,
// with results identical to the one-by-one loop.
#pragma once
#include <cstdint>

// Runs the chain for first .. last (2 <= first <= last <= 999999) on a
// positive W2 whose exponent stays far inside the limits (below 10^8 at the
// end). Leaves W0, W1 and W2 as the loop
//     work_set_integer(0, i); work_copy(2, 1); work_multiply();
// over i = first .. last leaves them, calls progress_count(what, i, last) and
// `interrupted` once per factor as that loop does, and fails as it fails:
// 0 after "** Interrupted **".
[[nodiscard]] int work_multiply_factors(int32_t first, int32_t last, const char *what);
