#include "finance/tvm_solve.h"

#include <cstring>

#include "arith/add_subtract.h"
#include "arith/divide.h"
#include "arith/multiply.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "functions/log_exp.h"
#include "functions/roots.h"
#include "platform/interrupt.h"
#include "platform/messages.h"
#include "store/record_file.h"

// Every operation below writes its result into W2. An operand is either the
// result of the operation just before, taken from W2 at the full working
// length, or a value read back from its register, cut to `precision` digits
// when it was put there. The order of the operations and the choice between
// the two decide the last digits of every result.

// Operand sources.
static void from_register(int k, int32_t r) { work_from_register(r, k); }
static void from_result(int k) { work_copy(2, k); }
static void put(int32_t r) { work_to_register(2, r); }

static bool is_zero(int k) { return work_register(k).sign == sign_zero; }
static void make_positive(int k) {
    if (!is_zero(k)) work_register(k).sign = sign_plus;
}
static void negate(int k) { work_register(k).sign = flip_sign(work_register(k).sign); }

// Wk = Wk x 10^places, exactly, by moving the exponent (|places| is 2):
// "** Overflow **" above the exponent range, zero below it.
[[nodiscard]] static int shift_decimal(int k, int32_t places) {
    WorkRegister &w = work_register(k);
    if (w.sign == sign_zero) return 1;
    w.exponent = wrap_add(w.exponent, places);
    if (w.exponent > max_exponent) return fail(msg_overflow);
    if (w.exponent < min_exponent) work_clear(k);
    return 1;
}

// W2 = W1 + n and W2 = W1 - n, n set into W0.
[[nodiscard]] static int add_integer(int32_t n) {
    work_set_integer(0, n);
    return work_add();
}
[[nodiscard]] static int subtract_integer(int32_t n) {
    work_set_integer(0, n);
    return work_subtract();
}

// W2 = previous result + 1.
[[nodiscard]] static int result_plus_one() {
    from_result(1);
    return add_integer(1);
}

// W2 = i + 1 with i from register 6.
[[nodiscard]] static int rate_plus_one() {
    from_register(1, reg_rate);
    return add_integer(1);
}

// W2 = (previous result)^(register), the base in W1 and the exponent in W0.
[[nodiscard]] static int power_of_result(int32_t exponent_register) {
    from_result(1);
    from_register(0, exponent_register);
    return work_power();
}

// G = (i + 1)^N - 1 into register 7, with W2 = i + 1 on entry.
[[nodiscard]] static int growth_from_rate_plus_one() {
    if (!power_of_result(reg_n)) return 0;
    from_result(1);
    if (!subtract_integer(1)) return 0;
    put(reg_growth);
    return 1;
}

// k = 1/i (end) or (i + 1)/i (beginning) into register 8, then P = k PMT
// into register 9; i from register 6.
[[nodiscard]] static int factor_and_payment() {
    if (be_mode) {
        from_register(0, reg_rate);
        if (!work_reciprocal()) return 0;
    } else {
        if (!rate_plus_one()) return 0;
        from_result(1);
        from_register(0, reg_rate);
        if (!work_divide()) return 0;
    }
    put(reg_factor);
    from_result(1);
    from_register(0, reg_pmt);
    if (!work_multiply()) return 0;
    put(reg_payment);
    return 1;
}

// The rate per payment period from I, CF and PF, then G, k and P:
// discrete i = (1 + (I/100)/CF)^(CF/PF) - 1, continuous i = e^((I/100)/PF) - 1.
[[nodiscard]] static int prepare() {
    from_register(0, reg_i);
    if (is_zero(0)) return fail(msg_rate_zero);
    if (!shift_decimal(0, -2)) return 0;  // r = I/100
    work_to_register(0, reg_rate);
    work_copy(0, 1);
    if (cd_mode) {
        work_set_integer(0, CF);
        if (!work_divide()) return 0;  // a = r/CF
        if (!result_plus_one()) return 0;
        put(reg_rate);  // b = a + 1
        work_set_integer(1, CF);
        work_set_integer(0, PF);
        if (!work_divide()) return 0;  // c = CF/PF
        from_result(0);
        from_register(1, reg_rate);
        if (!work_power()) return 0;  // d = b^c
    } else {
        work_set_integer(0, PF);
        if (!work_divide()) return 0;  // a = r/PF
        from_result(0);
        if (!work_exp()) return 0;  // d = e^a
    }
    from_result(1);
    if (!subtract_integer(1)) return 0;  // i = d - 1
    put(reg_rate);
    if (!result_plus_one() || !growth_from_rate_plus_one()) return 0;
    return factor_and_payment();
}

// N = ln((P - FV) / (PV + P)) / ln(i + 1), P the previous result.
[[nodiscard]] static int solve_n() {
    from_result(1);
    from_register(0, reg_fv);
    if (!work_subtract()) return 0;
    put(reg_n);  // t = P - FV
    from_register(1, reg_pv);
    from_register(0, reg_payment);
    if (!work_add()) return 0;
    from_result(0);
    from_register(1, reg_n);
    if (!work_divide()) return 0;  // q = t/(PV + P)
    from_result(0);
    if (!work_ln()) return 0;
    put(reg_n);  // L = ln q
    if (!rate_plus_one()) return 0;
    from_result(0);
    if (!work_ln()) return 0;
    from_result(0);
    from_register(1, reg_n);
    return work_divide();
}

// PV = -((P G + FV) / (G + 1)), P the previous result.
[[nodiscard]] static int solve_pv() {
    from_result(1);
    from_register(0, reg_growth);
    if (!work_multiply()) return 0;
    from_result(1);
    from_register(0, reg_fv);
    if (!work_add()) return 0;
    put(reg_pv);  // t = P G + FV
    from_register(1, reg_growth);
    if (!add_integer(1)) return 0;
    from_result(0);
    from_register(1, reg_pv);
    if (!work_divide()) return 0;
    negate(2);
    return 1;
}

// PMT = -(((G + 1) PV + FV) / (G k)).
[[nodiscard]] static int solve_pmt() {
    from_register(1, reg_growth);
    if (!add_integer(1)) return 0;
    from_result(1);
    from_register(0, reg_pv);
    if (!work_multiply()) return 0;
    from_result(1);
    from_register(0, reg_fv);
    if (!work_add()) return 0;
    put(reg_pmt);  // t = (G + 1) PV + FV
    from_register(1, reg_growth);
    from_register(0, reg_factor);
    if (!work_multiply()) return 0;
    from_result(0);
    from_register(1, reg_pmt);
    if (!work_divide()) return 0;
    negate(2);
    return 1;
}

// FV = -((PV + P) G + PV), P the previous result.
[[nodiscard]] static int solve_fv() {
    from_result(0);
    from_register(1, reg_pv);
    if (!work_add()) return 0;
    from_result(1);
    from_register(0, reg_growth);
    if (!work_multiply()) return 0;
    from_result(1);
    from_register(0, reg_pv);
    if (!work_add()) return 0;
    negate(2);
    return 1;
}

// The nominal annual rate in percent from the rate per payment period i
// (the previous result, or register 6): discrete I = 100 CF ((1 + i)^(PF/CF) - 1),
// continuous I = 100 ln((1 + i)^PF).
[[nodiscard]] static int interest_from_rate(bool rate_is_result) {
    if (rate_is_result) {
        if (!result_plus_one()) return 0;
    } else if (!rate_plus_one()) {
        return 0;
    }
    if (cd_mode) {
        put(reg_i);  // 1 + i
        work_set_integer(1, PF);
        work_set_integer(0, CF);
        if (!work_divide()) return 0;  // e = PF/CF
        from_result(0);
        from_register(1, reg_i);
        if (!work_power()) return 0;  // d = (1 + i)^e
        from_result(1);
        if (!subtract_integer(1)) return 0;
        from_result(1);
        work_set_integer(0, CF);
        if (!work_multiply()) return 0;
    } else {
        from_result(1);
        work_set_integer(0, PF);
        if (!work_power()) return 0;  // d = (1 + i)^PF
        from_result(0);
        if (!work_ln()) return 0;
    }
    return shift_decimal(2, 2);
}

// With no payment: i = (-FV/PV)^(1/N) - 1.
[[nodiscard]] static int rate_without_payment() {
    from_register(0, reg_n);
    if (!work_reciprocal()) return 0;
    put(reg_rate);  // 1/N
    from_register(1, reg_fv);
    from_register(0, reg_pv);
    if (!work_divide()) return 0;
    negate(2);  // q = -FV/PV
    if (!power_of_result(reg_rate)) return 0;
    from_result(1);
    return subtract_integer(1);
}

// The start of Newton's iteration, into register 6:
// |PMT|/s + s/(N^3 |PMT|) with s = |PV| + |FV|.
[[nodiscard]] static int newton_start() {
    from_register(1, reg_pv);
    make_positive(1);
    from_register(0, reg_fv);
    make_positive(0);
    if (!work_add()) return 0;
    if (is_zero(2)) return fail(msg_both_values_zero);
    put(reg_growth);  // s
    from_register(1, reg_pmt);
    from_result(0);
    if (!work_divide()) return 0;
    make_positive(2);
    put(reg_rate);  // u = |PMT/s|
    from_register(1, reg_n);
    work_set_integer(0, 3);
    if (!work_power()) return 0;
    from_result(1);
    from_register(0, reg_pmt);
    if (!work_multiply()) return 0;
    from_result(0);
    from_register(1, reg_growth);
    if (!work_divide()) return 0;
    make_positive(2);  // v = |s/(N^3 PMT)|
    from_result(1);
    from_register(0, reg_rate);
    if (!work_add()) return 0;
    put(reg_rate);  // i = v + u
    return 1;
}

// One Newton pass on f(i) = PV (1 + G) + P G + FV with i from register 6:
// i' = i - f/f', f' = A H N - P G / i, A = PV + P, H = (1 + i)^(N-1).
// *converged tells whether the step i - i' is below 10^-precision.
[[nodiscard]] static int newton_pass(bool *converged) {
    if (!rate_plus_one() || !growth_from_rate_plus_one() || !factor_and_payment()) return 0;
    // H = (G + 1)/(i + 1); G + 1 waits in register 8 while i + 1 is formed.
    from_register(1, reg_growth);
    if (!add_integer(1)) return 0;
    put(reg_factor);
    if (!rate_plus_one()) return 0;
    from_result(0);
    from_register(1, reg_factor);
    if (!work_divide()) return 0;
    put(reg_factor);  // H
    from_register(1, reg_pv);
    from_register(0, reg_payment);
    if (!work_add()) return 0;
    put(reg_scratch);  // A = PV + P
    from_result(1);
    from_register(0, reg_growth);
    if (!work_multiply()) return 0;
    from_result(0);
    from_register(1, reg_pv);
    if (!work_add()) return 0;
    from_result(0);
    from_register(1, reg_fv);
    if (!work_add()) return 0;
    put(reg_i);  // f = FV + (PV + A G)
    from_register(1, reg_scratch);
    from_register(0, reg_factor);
    if (!work_multiply()) return 0;
    from_result(1);
    from_register(0, reg_n);
    if (!work_multiply()) return 0;
    put(reg_scratch);  // D1 = (A H) N
    from_register(1, reg_payment);
    from_register(0, reg_growth);
    if (!work_multiply()) return 0;
    from_result(1);
    from_register(0, reg_rate);
    if (!work_divide()) return 0;  // D2 = (P G)/i
    from_result(0);
    from_register(1, reg_scratch);
    if (!work_subtract()) return 0;  // f' = D1 - D2
    from_result(0);
    from_register(1, reg_i);
    if (!work_divide()) return 0;  // c = f/f'
    from_result(0);
    from_register(1, reg_rate);
    if (!work_subtract()) return 0;  // i' = i - c
    put(reg_rate);
    from_result(0);  // W1 still holds the old i
    if (!work_subtract()) return 0;
    *converged = is_zero(2) || W2.exponent <= -precision;
    return 1;
}

[[nodiscard]] static int solve_i() {
    from_register(0, reg_n);
    if (W0.sign != sign_plus) return fail(msg_periods_not_positive);
    from_register(0, reg_pmt);
    if (is_zero(0)) return rate_without_payment() && interest_from_rate(true);
    if (!newton_start()) return 0;
    bool converged = false;
    for (int pass = 0; pass < tvm_max_passes && !converged; pass++)
        if (!newton_pass(&converged)) return 0;
    if (!converged) say(msg_stopped_after, tvm_max_passes);
    from_register(0, reg_rate);
    if (W0.sign == sign_minus) return fail(msg_rate_negative);
    return interest_from_rate(false);
}

[[nodiscard]] static int solve(int32_t variable) {
    if (variable == reg_i) return solve_i();
    if (!prepare()) return 0;
    switch (variable) {
    case reg_n: return solve_n();
    case reg_pv: return solve_pv();
    case reg_pmt: return solve_pmt();
    default: return solve_fv();
    }
}

// Registers 0 to 9 as they were before the solve, put back byte for byte
// when Ctrl-C stops it, so an interrupted key changes no variable.
static uint8_t registers_before[reg_payment + 1][number_record_size];

static void save_registers() {
    for (int32_t k = reg_scratch; k <= reg_payment; k++)
        std::memcpy(registers_before[k], record_fetch(register_file, k), number_record_size);
}

static void restore_registers() {
    for (int32_t k = reg_scratch; k <= reg_payment; k++)
        std::memcpy(record_fetch(register_file, k), registers_before[k], number_record_size);
}

void tvm_solve(int32_t variable) {
    if (!record_reserve(register_file, reg_payment)) return;
    save_registers();
    if (!solve(variable)) {
        if (interrupt_requested) restore_registers();
        return;
    }
    if (!stack_push_check()) return;
    put(variable);
    stack_top++;
    work_to_stack(2, stack_top);
}
