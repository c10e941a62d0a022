// The formula layer of the elementary functions and the solver: one step of
// a formula, W2 = a op b or W2 = f(x), with its operands named (a saved
// number, the last result in W2, the argument in W0, an integer, a
// constant, a number a caller fetches from its own store) instead of
// spelled out as register moves; steps on the result itself; the stopping
// test of the series; the integer of a register's leading digits. A step
// loads a into W1 first and b into W0 after, the same moves a routine would
// write by hand, so the sequence of truncated operations is the one the
// register form gives.
#pragma once
#include <cstdint>

#include "arith/number.h"

struct Operand {
    enum class Kind { saved, w2, w0, w1, integer, constant, fetched };
    Kind kind;
    const SavedNumber *number = nullptr;
    int32_t n = 0;
    int (*loader)(int) = nullptr;           // constant: fills register k
    void (*fetch)(int32_t, int) = nullptr;  // fetched: fetch(n, k) fills register k with number n
    bool absolute = false;                  // made positive once loaded

    Operand(const SavedNumber &s) : kind(Kind::saved), number(&s) {}  // NOLINT: a saved number reads as itself
    explicit Operand(Kind k) : kind(k) {}
};

// The last result, still in W2.
inline Operand w2() { return Operand(Operand::Kind::w2); }
// The value W0 holds now (loaded into W1 by a copy when it is the first operand).
inline Operand w0() { return Operand(Operand::Kind::w0); }
// The value W1 holds now: the first operand of a step, or the argument of
// a function (copied into W0); never the second operand of a step.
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
// Number n of a store the caller keeps (a register file, say), brought into
// work register k by fetch(n, k).
inline Operand fetched(void (*fetch)(int32_t, int), int32_t n) {
    Operand o(Operand::Kind::fetched);
    o.fetch = fetch;
    o.n = n;
    return o;
}
// |a|: the operand with its sign made positive once loaded (zero stays zero).
inline Operand magnitude(Operand a) {
    a.absolute = true;
    return a;
}

// W2 = op(a, b) with a loaded into W1 and b into W0 (op one of the work
// operations on W1 and W0); 0 after the message of the operation.
[[nodiscard]] int step(int (*op)(), const Operand &a, const Operand &b);
// W2 = a + b, a - b, a x b, a / b.
[[nodiscard]] int sum(const Operand &a, const Operand &b);
[[nodiscard]] int difference(const Operand &a, const Operand &b);
[[nodiscard]] int product(const Operand &a, const Operand &b);
[[nodiscard]] int quotient(const Operand &a, const Operand &b);
// W2 = f(x) with x loaded into W0 (f a function of W0); 0 after its message.
[[nodiscard]] int apply(int (*f)(), const Operand &x);

// Steps on the result itself: W2 = -W2, W2 = |W2|. Each gives 1, so they
// chain with the others.
int negated();
int made_positive();
// Results given outright: W2 = 0, W2 = n. Each gives 1, for a function to
// return at once.
int zero_result();
int integer_result(int32_t n);

// Whether a series may stop after adding a term with exponent term_exponent
// into sum: the two lie work_digits or more decades apart, so the next term
// (smaller still) no longer reaches the sum's last working digit.
bool term_negligible(const WorkRegister &sum, int32_t term_exponent);

// The integer of the first n digit words of w (at most nine; missing ones count 0).
int32_t leading_integer(const WorkRegister &w, int n);
// Whether w holds an integer (zero included).
inline bool is_integer(const WorkRegister &w) { return w.count <= w.exponent; }
// The value of an integer below 10^9 in magnitude held in w, its sign included.
int32_t integer_value(const WorkRegister &w);
