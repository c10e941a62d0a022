/*
 * Turns each formula step into register moves followed by one call of an arithmetic routine. Both
 * operands go through load, which picks the move by the operand's kind, and the routine's return
 * value is passed back unchanged, so a 0 can end the caller's chain. Since every step works on the
 * shared work registers, a result in W2 must be used or saved before the next step replaces it.
 */
#include "functions/formula.h"

#include <cassert>

#include "arith/add_subtract.h"
#include "arith/divide.h"
#include "arith/multiply.h"
#include "arith/precision.h"

namespace {

void make_positive(int k) {
    WorkRegister &w = work_register(k);
    if (w.sign != sign_zero) w.sign = sign_plus;
}

void load(const Operand &o, int k) {
    switch (o.kind) {
    case Operand::Kind::saved: work_restore(o.number, k); break;
    case Operand::Kind::w2: work_copy(2, k); break;
    case Operand::Kind::w0:
        if (k != 0) work_copy(0, k);
        break;
    case Operand::Kind::w1:
        if (k != 1) work_copy(1, k);
        break;
    case Operand::Kind::integer: work_set_integer(k, o.n); break;
    case Operand::Kind::constant: (void)o.loader(k); break;
    case Operand::Kind::fetched: o.fetch(o.n, k); break;
    }
    // Acts on register k after the move, so a saved number keeps its own sign.
    if (o.absolute) make_positive(k);
}

}  // namespace

// W1 first: a first operand copied from W0 must be taken before W0 is loaded.
int step(int (*op)(), const Operand &a, const Operand &b) {
    // W1 already holds a when b is loaded, so its earlier value would be lost.
    assert(b.kind != Operand::Kind::w1);
    load(a, 1);
    load(b, 0);
    return op();
}

int sum(const Operand &a, const Operand &b) { return step(work_add, a, b); }
int difference(const Operand &a, const Operand &b) { return step(work_subtract, a, b); }
int product(const Operand &a, const Operand &b) { return step(work_multiply, a, b); }
int quotient(const Operand &a, const Operand &b) { return step(work_divide, a, b); }

int apply(int (*f)(), const Operand &x) {
    load(x, 0);
    return f();
}

int negated() {
    W2.sign = flip_sign(W2.sign);
    return 1;
}

int made_positive() {
    make_positive(2);
    return 1;
}

int zero_result() {
    work_clear(2);
    return 1;
}

int integer_result(int32_t n) {
    work_set_integer(2, n);
    return 1;
}

bool term_negligible(const WorkRegister &sum, int32_t term_exponent) {
    // Widened first, so exponents far apart cannot overflow the subtraction. With work_digits 20,
    // exponents 1 and -19 differ by 20 and the series may stop.
    int64_t d = (int64_t)sum.exponent - term_exponent;
    return (d < 0 ? -d : d) >= work_digits;
}

int32_t integer_value(const WorkRegister &w) {
    if (w.count == 0) return 0;
    int32_t v = leading_integer(w, w.exponent);
    return w.sign == sign_minus ? -v : v;
}

int32_t leading_integer(const WorkRegister &w, int n) {
    assert(n <= 9);
    int32_t v = 0;
    // 1200, held as digits 1 and 2 with exponent 4, builds up as 1, 12, 120, 1200.
    for (int i = 0; i < n; i++) v = v * 10 + (i < w.count ? w.digits[i] : 0);
    return v;
}
