#include "finance/tvm_solve.h"

#include <cstring>

#include "arith/number.h"
#include "arith/precision.h"
#include "functions/exponential.h"
#include "functions/formula.h"
#include "functions/logarithm.h"
#include "functions/power.h"
#include "functions/roots.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "store/record_file.h"

// Every step below writes its result into W2 (functions/formula.h). An
// operand is either the result of the step just before (`w2()`, at the full
// working length), a value read back from its register (`reg`, cut to
// `precision` digits when it was put there), a small integer, or what the
// work register already holds (`w0()`, `w1()`). The order of the steps and
// the choice of operands decide the last digits of every result, so each
// formula is written out as the steps it takes.

// Register r of REG.VAR as an operand.
static Operand reg(int32_t r) { return fetched(work_from_register, r); }

static bool is_zero(int k) { return work_register(k).sign == sign_zero; }

// Stores the result in register r; gives 1, so it chains with the steps.
static int put(int32_t r) {
    work_to_register(2, r);
    return 1;
}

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

// G = (i + 1)^N - 1 into register 7, from i + 1 as the last result.
[[nodiscard]] static int growth_from_rate_plus_one() {
    return step(work_power, w2(), reg(reg_n)) && difference(w2(), integer(1)) && put(reg_growth);
}

// k = 1/i (end) or (i + 1)/i (beginning) into register 8, then P = k PMT
// into register 9; i from register 6.
[[nodiscard]] static int factor_and_payment() {
    bool factor = be_mode ? apply(work_reciprocal, reg(reg_rate))
                          : sum(reg(reg_rate), integer(1)) && quotient(w2(), reg(reg_rate));
    return factor && put(reg_factor) && product(w2(), reg(reg_pmt)) && put(reg_payment);
}

// G, k and P at the rate i in register 6.
[[nodiscard]] static int growth_factor_and_payment() {
    return sum(reg(reg_rate), integer(1)) && growth_from_rate_plus_one() && factor_and_payment();
}

// The rate per payment period from I, CF and PF into register 6, then G, k
// and P: discrete i = (1 + (I/100)/CF)^(CF/PF) - 1, continuous
// i = e^((I/100)/PF) - 1.
[[nodiscard]] static int prepare() {
    work_from_register(reg_i, 0);
    if (is_zero(0)) return fail(msg_rate_zero);
    if (!shift_decimal(0, -2)) return 0;
    work_to_register(0, reg_rate);  // r = I/100, left in W0 for the first step
    bool rate_plus_one =
        cd_mode ? quotient(w0(), integer(CF)) && sum(w2(), integer(1)) && put(reg_rate)               // b = r/CF + 1
                      && quotient(integer(CF), integer(PF)) && step(work_power, reg(reg_rate), w2())  // d = b^(CF/PF)
                : quotient(w0(), integer(PF)) && apply(work_exp, w2());                               // d = e^(r/PF)
    return rate_plus_one && difference(w2(), integer(1)) && put(reg_rate)                             // i = d - 1
           && sum(w2(), integer(1)) && growth_from_rate_plus_one() && factor_and_payment();
}

// N = ln((P - FV) / (PV + P)) / ln(i + 1), P the last result; t = P - FV and
// then L = ln of the quotient wait in register 1.
[[nodiscard]] static int solve_n() {
    return difference(w2(), reg(reg_fv)) && put(reg_n) && sum(reg(reg_pv), reg(reg_payment)) &&
           quotient(reg(reg_n), w2()) && apply(work_ln, w2()) && put(reg_n) && sum(reg(reg_rate), integer(1)) &&
           apply(work_ln, w2()) && quotient(reg(reg_n), w2());
}

// PV = -((P G + FV) / (G + 1)), P the last result; t = P G + FV waits in register 3.
[[nodiscard]] static int solve_pv() {
    return product(w2(), reg(reg_growth)) && sum(w2(), reg(reg_fv)) && put(reg_pv) &&
           sum(reg(reg_growth), integer(1)) && quotient(reg(reg_pv), w2()) && negated();
}

// PMT = -(((G + 1) PV + FV) / (G k)); t = (G + 1) PV + FV waits in register 4.
[[nodiscard]] static int solve_pmt() {
    return sum(reg(reg_growth), integer(1)) && product(w2(), reg(reg_pv)) && sum(w2(), reg(reg_fv)) && put(reg_pmt) &&
           product(reg(reg_growth), reg(reg_factor)) && quotient(reg(reg_pmt), w2()) && negated();
}

// FV = -((PV + P) G + PV), P the last result.
[[nodiscard]] static int solve_fv() {
    return sum(reg(reg_pv), w2()) && product(w2(), reg(reg_growth)) && sum(w2(), reg(reg_pv)) && negated();
}

// The nominal annual rate in percent from 1 + i as the last result:
// discrete I = 100 CF ((1 + i)^(PF/CF) - 1), with 1 + i waiting in register 2;
// continuous I = 100 ln((1 + i)^PF).
[[nodiscard]] static int interest_from_rate_plus_one() {
    bool rate = cd_mode ? put(reg_i) && quotient(integer(PF), integer(CF)) && step(work_power, reg(reg_i), w2()) &&
                              difference(w2(), integer(1)) && product(w2(), integer(CF))
                        : step(work_power, w2(), integer(PF)) && apply(work_ln, w2());
    return rate && shift_decimal(2, 2);
}

// With no payment: i = (-FV/PV)^(1/N) - 1, 1/N in register 6. Only a
// positive -FV/PV has a root: PV and FV of one sign, or FV zero, would need
// a rate at or below -100 %, and there is none.
[[nodiscard]] static int rate_without_payment() {
    if (!apply(work_reciprocal, reg(reg_n)) || !put(reg_rate)) return 0;
    if (!quotient(reg(reg_fv), reg(reg_pv)) || !negated()) return 0;  // q = -FV/PV
    if (work_register(2).sign != sign_plus) return fail(msg_argument_invalid);
    return step(work_power, w2(), reg(reg_rate)) && difference(w2(), integer(1));
}

// The start of Newton's iteration, into register 6:
// i = |PMT|/s + s/(N^3 |PMT|) with s = |PV| + |FV| in register 7.
[[nodiscard]] static int newton_start() {
    if (!sum(magnitude(reg(reg_pv)), magnitude(reg(reg_fv)))) return 0;
    if (is_zero(2)) return fail(msg_both_values_zero);
    return put(reg_growth)                                                      // s
           && quotient(reg(reg_pmt), w2()) && made_positive() && put(reg_rate)  // u = |PMT/s|
           && step(work_power, reg(reg_n), integer(3)) && product(w2(), reg(reg_pmt)) &&
           quotient(reg(reg_growth), w2()) && made_positive()  // v = |s/(N^3 PMT)|
           && sum(w2(), reg(reg_rate)) && put(reg_rate);       // i = v + u
}

// The correction of a pass. The standard one divides by f' written as
// A H N - (P G)/i: the derivative of f in end mode (P = PMT/i), but not in
// beginning mode, where P = PMT (1 + i)/i makes the second term (1 + i)
// times too large and the passes crawl or wander at high rates. Even the
// true derivative does badly there: f rises to a hump between 0 and its
// root, and from below the hump Newton's steps run off to the left (in
// beginning mode to the root at i = -1 that the factor (1 + i) gives f),
// while from far above they come back only by a factor of about 1 - 1/N a
// pass. The fallback, when the standard passes find no rate, is Newton's
// step on the discounted equation h(i) = f(i)/(1 + i)^N, which has the same
// roots above -1 and none at -1: with f' = A H N - PMT G/i^2 (the
// derivative in both modes), h/h' is f/(f' - N f/(1 + i)).
enum Correction { standard, discounted };

// One Newton pass on f(i) = PV (1 + G) + P G + FV with i from register 6:
// i' = i - c, A = PV + P, H = (1 + i)^(N-1), D1 = A H N. Leaves f in register
// 2, D1 (standard) or f' (discounted) in register 0, H in register 8, i'
// in register 6 and the step i - i' in W2.
[[nodiscard]] static int newton_pass(Correction correction) {
    if (!growth_factor_and_payment()) return 0;
    // H = (G + 1)/(i + 1); G + 1 waits in register 8 while i + 1 is formed.
    if (!(sum(reg(reg_growth), integer(1)) && put(reg_factor) && sum(reg(reg_rate), integer(1)) &&
          quotient(reg(reg_factor), w2()) && put(reg_factor)))
        return 0;
    if (!(sum(reg(reg_pv), reg(reg_payment)) && put(reg_scratch)  // A = PV + P
          && product(w2(), reg(reg_growth)) && sum(reg(reg_pv), w2()) && sum(reg(reg_fv), w2()) &&
          put(reg_i)))  // f = FV + (PV + A G)
        return 0;
    if (!(product(reg(reg_scratch), reg(reg_factor)) && product(w2(), reg(reg_n)) && put(reg_scratch)))
        return 0;  // D1 = (A H) N
    bool divisor = correction == standard
                       ? product(reg(reg_payment), reg(reg_growth)) && quotient(w2(), reg(reg_rate))  // D2 = (P G)/i
                             && difference(reg(reg_scratch), w2())                                    // D1 - D2
                       : product(reg(reg_pmt), reg(reg_growth)) && quotient(w2(), reg(reg_rate)) &&
                             quotient(w2(), reg(reg_rate)) && difference(reg(reg_scratch), w2())  // f' = D1 - PMT G/i/i
                             && put(reg_scratch) && sum(reg(reg_rate), integer(1)) && quotient(reg(reg_i), w2()) &&
                             product(w2(), reg(reg_n)) && difference(reg(reg_scratch), w2());  // f' - N f/(i + 1)
    // c = f/divisor; i' = i - c; the step i - i', the old i still in W1.
    return divisor && quotient(reg(reg_i), w2()) && difference(reg(reg_rate), w2()) && put(reg_rate) &&
           difference(w1(), w2());
}

// A register's NumberRecord, held aside.
namespace {
struct RegisterCopy {
    uint8_t bytes[number_record_size];
};
}  // namespace

static void copy_register(int32_t r, RegisterCopy *to) {
    std::memcpy(to->bytes, record_fetch(register_file, r), number_record_size);
}

static void put_back_register(const RegisterCopy &from, int32_t r) {
    std::memcpy(record_fetch_for_change(register_file, r), from.bytes, number_record_size);
}

// Registers 0 to 9, the five variables and the solver's working values.
namespace {
struct SolverRegisterSet {
    RegisterCopy r[reg_payment + 1];
    void take() {
        for (int32_t k = reg_scratch; k <= reg_payment; k++) copy_register(k, &r[k]);
    }
    void put_back() const {
        for (int32_t k = reg_scratch; k <= reg_payment; k++) put_back_register(r[k], k);
    }
};
}  // namespace

// The same number: sign, exponent, count and the digits in use.
static bool same_number(const uint8_t *a, const uint8_t *b) {
    int count = record_count(a);
    return record_sign(a) == record_sign(b) && record_exponent(a) == record_exponent(b) && count == record_count(b) &&
           std::memcmp(a + record_digits_offset, b + record_digits_offset, (size_t)count) == 0;
}

// |a| < |b| for two stored numbers (normalised, so a larger exponent is a
// larger magnitude); zero is the smallest.
static bool smaller_magnitude(const uint8_t *a, const uint8_t *b) {
    bool a_zero = record_sign(a) == sign_zero, b_zero = record_sign(b) == sign_zero;
    if (a_zero || b_zero) return a_zero && !b_zero;
    if (record_exponent(a) != record_exponent(b)) return record_exponent(a) < record_exponent(b);
    int count_a = record_count(a), count_b = record_count(b);
    for (int k = 0; k < count_a || k < count_b; k++) {
        int da = k < count_a ? a[record_digits_offset + k] : 0;
        int db = k < count_b ? b[record_digits_offset + k] : 0;
        if (da != db) return da < db;
    }
    return false;
}

// The iterates of one run of passes. The step test |i - i'| < 10^-precision
// can never pass once the rate per period is about 0.1 or more: the
// iterates, cut to `precision` digits, then differ in their last digit and
// may go round among a few neighbours for ever. A pass depends only on the
// i it starts from, so an iterate equal to an earlier one means the passes
// would only repeat; they end there, with that iterate. A run that meets the
// step test never repeats an iterate before, so it passes exactly as without
// this test.
static RegisterCopy iterates[tvm_max_passes + 1];

static bool repeats_an_earlier_iterate(int count) {
    const uint8_t *now = record_fetch(register_file, reg_rate);
    for (int k = 0; k < count; k++)
        if (same_number(iterates[k].bytes, now)) return true;
    return false;
}

// Up to tvm_max_passes passes from the i in register 6; *converged tells
// whether they ended by the step test or at a repeated iterate. With `best`,
// the positive iterate with the smallest |f| seen is kept there (the first
// pass starts from a positive one): a rate at or below zero is refused in
// the end, and f has a root at i = -1 in beginning mode that would draw a
// new start there.
[[nodiscard]] static int newton_passes(Correction correction, bool *converged, RegisterCopy *best) {
    *converged = false;
    RegisterCopy smallest_f;
    bool have_best = false;
    for (int pass = 0; pass < tvm_max_passes && !*converged; pass++) {
        copy_register(reg_rate, &iterates[pass]);
        if (!newton_pass(correction)) return 0;
        *converged = is_zero(2) || W2.exponent <= -precision || repeats_an_earlier_iterate(pass + 1);
        const uint8_t *f = record_fetch(register_file, reg_i);
        if (best && record_sign(iterates[pass].bytes) == sign_plus &&
            (!have_best || smaller_magnitude(f, smallest_f.bytes))) {
            std::memcpy(smallest_f.bytes, f, number_record_size);
            *best = iterates[pass];
            have_best = true;
        }
    }
    return 1;
}

static bool positive_rate_found(bool converged) {
    return converged && record_sign(record_fetch(register_file, reg_rate)) == sign_plus;
}

[[nodiscard]] static int solve_i() {
    work_from_register(reg_n, 0);
    if (W0.sign != sign_plus) return fail(msg_periods_not_positive);
    work_from_register(reg_pmt, 0);
    if (is_zero(0)) return rate_without_payment() && sum(w2(), integer(1)) && interest_from_rate_plus_one();
    if (!newton_start()) return 0;
    // The standard passes first, so every rate they find is found as
    // before, digit for digit. When they find none (no convergence, or an
    // iterate at or below zero), go on from their best iterate with the
    // discounted correction; when that finds none either, the standard
    // passes' end stands, as if the fallback had not run.
    bool converged = false;
    RegisterCopy best;
    copy_register(reg_rate, &best);
    if (!newton_passes(standard, &converged, &best)) return 0;
    if (!positive_rate_found(converged)) {
        static SolverRegisterSet standard_end;
        standard_end.take();
        bool standard_converged = converged;
        put_back_register(best, reg_rate);
        if (!newton_passes(discounted, &converged, nullptr)) return 0;
        if (!positive_rate_found(converged)) {
            standard_end.put_back();
            converged = standard_converged;
        }
    }
    if (!converged) say(msg_stopped_after, tvm_max_passes);
    work_from_register(reg_rate, 0);
    if (W0.sign == sign_minus) return fail(msg_rate_negative);
    return sum(reg(reg_rate), integer(1)) && interest_from_rate_plus_one();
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

namespace {
// Registers 0 to 9 as they were before the solve, put back byte for byte
// unless the solve is kept: a key that fails (a message, Ctrl-C, a full
// disk) changes no variable and no working register.
struct SolverRegisters {
    SolverRegisterSet before;
    bool keep = false;
    SolverRegisters() { before.take(); }
    ~SolverRegisters() {
        if (!keep) before.put_back();
    }
    SolverRegisters(const SolverRegisters &) = delete;
    SolverRegisters &operator=(const SolverRegisters &) = delete;
};
}  // namespace

void tvm_solve(int32_t variable) {
    if (!record_reserve(register_file, reg_payment)) return;
    SolverRegisters registers;
    if (!solve(variable) || !stack_push_check()) return;
    put(variable);
    stack_top++;
    work_to_stack(2, stack_top);
    registers.keep = true;
}
