// The time-value-of-money solver: finds N, I, PV, PMT or FV from the other
// four of PV (1 + i)^N + PMT k ((1 + i)^N - 1) + FV = 0, in closed form or,
// for the rate with a non-zero payment, by Newton's iteration. Registers 0
// and 6 to 9 of REG.VAR receive the intermediate values of a solve that
// succeeds; one that fails leaves registers 0 to 9 as they were.
#pragma once
#include <cstdint>

// Registers of REG.VAR used by the solver.
enum TvmRegister : int32_t {
    reg_scratch = 0,  // A, then D1 of the last Newton pass (f' in the fallback passes)
    reg_n = 1,
    reg_i = 2,  // also f of the last Newton pass and 1 + i on the way back to I
    reg_pv = 3,
    reg_pmt = 4,
    reg_fv = 5,
    reg_rate = 6,     // i, the rate per payment period as a fraction
    reg_growth = 7,   // G = (1 + i)^N - 1
    reg_factor = 8,   // k = 1/i or (1 + i)/i; H in the Newton passes
    reg_payment = 9,  // P = k PMT
};

// Solves for the variable in register `variable` (reg_n ... reg_fv), stores
// the result there and pushes it. Prints a message and pushes nothing when
// the problem has no solution or an operation fails.
void tvm_solve(int32_t variable);

// Newton passes before the rate iteration gives up (and again for the
// fallback passes when the standard ones find no rate).
constexpr int tvm_max_passes = 100;
