// TEST-ONLY HOOKS. Settings that exist only so that tests and the fuzzers
// can provoke what a normal run meets rarely: a long computation stopped, an
// allocation refused. The program never sets them; each is off (negative)
// unless a test sets it, and a test that sets one puts it back.
#pragma once
#include <cstdint>

// How many more interrupt checks may pass before `interrupted` reports an
// interrupt by itself; negative means no limit. Tests and the fuzzer use it
// to bound the work of one line.
extern int64_t interrupt_budget;

// The same in digit operations: each check costs work_digits squared, the
// order of one multiplication or division, so the bound holds at every
// precision. The fuzzer bounds the work of a line with it.
extern int64_t interrupt_work_budget;

// The saved-block allocation after this many successful ones fails, as if
// the heap were exhausted; negative never.
extern int saved_block_fail_after;

// The digit<->limb conversions take their AVX2 loops only while this is
// false (and the processor has AVX2); a test sets it to check the SSE2
// loops they stand in for on the same machine.
extern bool limb_conversions_avoid_avx2;

// The elementary functions' series summed in the work registers alone, as
// if the fixed-point path of arith/series_terms.h did not exist; false
// unless a test sets it (the cross-checks compare both paths).
extern bool series_plain_only;

// The fixed-point path of the series reports the addition after this many
// more undecided (0: the next one), once, so that the series goes back to
// the work registers; negative never.
extern int series_undecided_after;

// 1: the square root divides at every Newton step, its plain path, instead
// of forming the full-length quotients from the square of the iterate; 0
// (the default) otherwise. Tests compare the two paths with it.
extern int sqrt_plain_steps;

// 1: the square root runs its Newton steps (with the full-length quotients
// from the square of the iterate) even where the integer square root would
// give the root at once; 0 (the default) otherwise.
extern int sqrt_integer_root_off;

// 1: the tangent sums both its series (sine and cosine) every time, even
// where the sine series alone gives its result; 0 (the default) otherwise.
extern int tan_one_series_off;
