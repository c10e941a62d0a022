#include "functions/formula.h"

#include <cassert>

#include "arith/add_subtract.h"
#include "arith/divide.h"
#include "arith/multiply.h"
#include "arith/precision.h"

namespace {

void load(const Operand &o, int k) {
    switch (o.kind) {
    case Operand::Kind::saved: work_restore(o.number, k); return;
    case Operand::Kind::w2: work_copy(2, k); return;
    case Operand::Kind::w0:
        if (k != 0) work_copy(0, k);
        return;
    case Operand::Kind::w1: assert(k == 1); return;
    case Operand::Kind::integer: work_set_integer(k, o.n); return;
    case Operand::Kind::constant: (void)o.loader(k); return;
    }
}

// W1 first: a first operand copied from W0 must be taken before W0 is loaded.
void load_operands(const Operand &a, const Operand &b) {
    load(a, 1);
    load(b, 0);
}

}  // namespace

int sum(const Operand &a, const Operand &b) {
    load_operands(a, b);
    return work_add();
}

int difference(const Operand &a, const Operand &b) {
    load_operands(a, b);
    return work_subtract();
}

int product(const Operand &a, const Operand &b) {
    load_operands(a, b);
    return work_multiply();
}

int quotient(const Operand &a, const Operand &b) {
    load_operands(a, b);
    return work_divide();
}

bool term_negligible(const WorkRegister &sum, int32_t term_exponent) {
    int64_t d = (int64_t)sum.exponent - term_exponent;
    return (d < 0 ? -d : d) >= work_digits;
}

int32_t leading_integer(const WorkRegister &w, int n) {
    assert(n <= 9);
    int32_t v = 0;
    for (int i = 0; i < n; i++) v = v * 10 + (i < w.count ? w.digits[i] : 0);
    return v;
}
