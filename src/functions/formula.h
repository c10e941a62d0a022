// The formula layer of the elementary functions: one step of a formula,
// W2 = a op b, with its operands named (a saved number, the last result in
// W2, the argument in W0, an integer, a constant) instead of spelled out as
// register moves; the stopping test of the series; the integer of a
// register's leading digits. A step loads a into W1 first and b into W0
// after, the same moves a routine would write by hand, so the sequence of
// truncated operations is the one the register form gives.
#pragma once
#include <cstdint>

#include "arith/number.h"

struct Operand {
    enum class Kind { saved, w2, w0, w1, integer, constant };
    Kind kind;
    const SavedNumber *number = nullptr;
    int32_t n = 0;
    int (*loader)(int) = nullptr;

    Operand(const SavedNumber &s) : kind(Kind::saved), number(&s) {}  // NOLINT: a saved number reads as itself
    explicit Operand(Kind k) : kind(k) {}
};

// The last result, still in W2.
inline Operand w2() { return Operand(Operand::Kind::w2); }
// The value W0 holds now (loaded into W1 by a copy when it is the first operand).
inline Operand w0() { return Operand(Operand::Kind::w0); }
// The value W1 holds now; first operand only.
inline Operand w1() { return Operand(Operand::Kind::w1); }
inline Operand integer(int32_t n) {
    Operand o(Operand::Kind::integer);
    o.n = n;
    return o;
}
// A constant from the table, by its loader.
inline Operand constant(int (*loader)(int)) {
    Operand o(Operand::Kind::constant);
    o.loader = loader;
    return o;
}

// W2 = a + b, a - b, a x b, a / b; 0 after the message of the operation.
[[nodiscard]] int sum(const Operand &a, const Operand &b);
[[nodiscard]] int difference(const Operand &a, const Operand &b);
[[nodiscard]] int product(const Operand &a, const Operand &b);
[[nodiscard]] int quotient(const Operand &a, const Operand &b);

// Whether a series may stop after adding a term with exponent term_exponent
// into sum: the two lie work_digits or more decades apart, so the next term
// (smaller still) no longer reaches the sum's last working digit.
bool term_negligible(const WorkRegister &sum, int32_t term_exponent);

// The integer of the first n digit words of w (at most nine; missing ones count 0).
int32_t leading_integer(const WorkRegister &w, int n);
