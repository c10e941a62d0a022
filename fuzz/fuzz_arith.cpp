// Fuzzes the four operations of the arithmetic core against a plain model
// on digit vectors: W2 = W1 op W0 must be bit-identical to the model, which
// follows the algorithms' own cuts (an addend beyond work_digits positions is
// ignored, subtraction works on the larger operand cut to work_digits digits)
// and otherwise truncates the exact result to work_digits digits. Operands
// have up to buffer_digits digits, as numbers stored at a higher precision
// arrive after PREC lowered it. Exponents stay small, so no result leaves the
// exponent range.
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <vector>

#include "arith/add_subtract.h"
#include "arith/divide.h"
#include "arith/multiply.h"
#include "arith/number.h"
#include "arith/precision.h"

namespace {

// sign x 0.d1 d2 ... dn x 10^exponent; no leading or trailing zero digit,
// and no digits at all for zero (sign 0 then).
struct Model {
    int sign = 0;  // -1, 0, +1
    std::vector<int> digits;
    int64_t exponent = 0;
};

// An integer magnitude as digits, most significant first, times 10^scale.
struct Scaled {
    std::vector<int> digits;
    int64_t scale = 0;
};

Scaled scaled(const Model &m) { return {m.digits, m.exponent - (int64_t)m.digits.size()}; }

void strip_leading(std::vector<int> &d) {
    size_t z = 0;
    while (z < d.size() && d[z] == 0) z++;
    d.erase(d.begin(), d.begin() + (long)z);
}

// The value sign x s truncated to `keep` significant digits.
Model truncated(int sign, Scaled s, int keep) {
    strip_leading(s.digits);
    Model m;
    if (s.digits.empty()) return m;
    if ((int)s.digits.size() > keep) {
        s.scale += (int64_t)s.digits.size() - keep;
        s.digits.resize((size_t)keep);
    }
    while (s.digits.back() == 0) {
        s.digits.pop_back();
        s.scale++;
    }
    m.sign = sign;
    m.exponent = s.scale + (int64_t)s.digits.size();
    m.digits = s.digits;
    return m;
}

Model cut(const Model &m, int keep) { return truncated(m.sign, scaled(m), keep); }
Model negated(Model m) {
    m.sign = -m.sign;
    return m;
}

// Both magnitudes brought to the same scale.
void align(Scaled &a, Scaled &b) {
    int64_t low = a.scale < b.scale ? a.scale : b.scale;
    a.digits.resize(a.digits.size() + (size_t)(a.scale - low), 0);
    b.digits.resize(b.digits.size() + (size_t)(b.scale - low), 0);
    a.scale = b.scale = low;
    size_t n = a.digits.size() > b.digits.size() ? a.digits.size() : b.digits.size();
    a.digits.insert(a.digits.begin(), n - a.digits.size(), 0);
    b.digits.insert(b.digits.begin(), n - b.digits.size(), 0);
}

Scaled add_magnitudes(Scaled a, Scaled b) {
    align(a, b);
    std::vector<int> sum(a.digits.size() + 1, 0);
    int carry = 0;
    for (size_t i = a.digits.size(); i-- > 0;) {
        int v = a.digits[i] + b.digits[i] + carry;
        sum[i + 1] = v % 10;
        carry = v / 10;
    }
    sum[0] = carry;
    return {sum, a.scale};
}

// a - b for magnitudes a >= b.
Scaled subtract_magnitudes(Scaled a, Scaled b) {
    align(a, b);
    std::vector<int> diff(a.digits.size(), 0);
    int borrow = 0;
    for (size_t i = a.digits.size(); i-- > 0;) {
        int v = a.digits[i] - b.digits[i] - borrow;
        borrow = v < 0;
        diff[i] = v + 10 * borrow;
    }
    assert(borrow == 0);
    return {diff, a.scale};
}

// -1, 0, +1 as |a| is below, equal to or above |b|.
int compare_magnitudes(Scaled a, Scaled b) {
    align(a, b);
    for (size_t i = 0; i < a.digits.size(); i++)
        if (a.digits[i] != b.digits[i]) return a.digits[i] < b.digits[i] ? -1 : 1;
    return 0;
}

Model model_subtract(const Model &y, const Model &x, int p);

Model model_add(const Model &y, const Model &x, int p) {
    if (x.sign == 0) return cut(y, p);
    if (y.sign == 0) return cut(x, p);
    if (x.sign != y.sign) return model_subtract(y, negated(x), p);
    const Model &big = y.exponent >= x.exponent ? y : x;
    const Model &small = y.exponent >= x.exponent ? x : y;
    if (big.exponent - small.exponent > p) return cut(big, p);
    return truncated(y.sign, add_magnitudes(scaled(big), scaled(small)), p);
}

Model model_subtract(const Model &y, const Model &x, int p) {
    if (x.sign == 0) return cut(y, p);
    if (y.sign == 0) return cut(negated(x), p);
    if (x.sign != y.sign) return model_add(y, negated(x), p);
    int order =
        y.exponent != x.exponent ? (y.exponent > x.exponent ? 1 : -1) : compare_magnitudes(scaled(y), scaled(x));
    if (order == 0) return Model{};
    const Model &big = order > 0 ? y : x;
    const Model &small = order > 0 ? x : y;
    int sign = order > 0 ? y.sign : -y.sign;
    Model top = cut(big, p);
    top.sign = sign;
    if (big.exponent - small.exponent > p) return top;
    // The cut larger operand can fall below the smaller one.
    if (compare_magnitudes(scaled(top), scaled(small)) >= 0)
        return truncated(sign, subtract_magnitudes(scaled(top), scaled(small)), p);
    return truncated(-sign, subtract_magnitudes(scaled(small), scaled(top)), p);
}

Model model_multiply(const Model &y, const Model &x, int p) {
    if (x.sign == 0 || y.sign == 0) return Model{};
    std::vector<int> product(y.digits.size() + x.digits.size(), 0);
    for (size_t i = y.digits.size(); i-- > 0;)
        for (size_t j = x.digits.size(); j-- > 0;) product[i + j + 1] += y.digits[i] * x.digits[j];
    for (size_t k = product.size(); k-- > 1;) {
        product[k - 1] += product[k] / 10;
        product[k] %= 10;
    }
    Scaled a = scaled(y), b = scaled(x);
    return truncated(y.sign * x.sign, {product, a.scale + b.scale}, p);
}

// floor(n / d) of integers as digit vectors; n becomes the remainder.
std::vector<int> divide_integers(std::vector<int> n, const std::vector<int> &d) {
    std::vector<int> q;
    std::vector<int> r;
    for (int digit : n) {
        r.push_back(digit);
        strip_leading(r);
        int count = 0;
        while (compare_magnitudes({r, 0}, {d, 0}) >= 0) {
            r = subtract_magnitudes({r, 0}, {d, 0}).digits;
            strip_leading(r);
            count++;
        }
        q.push_back(count);
    }
    return q;
}

Model model_divide(const Model &y, const Model &x, int p) {
    if (y.sign == 0) return Model{};
    // Enough quotient digits that the cut to p digits is exact.
    int64_t extra = p + 2 + (int64_t)x.digits.size() - (int64_t)y.digits.size();
    if (extra < 0) extra = 0;
    std::vector<int> n = y.digits;
    n.resize(n.size() + (size_t)extra, 0);
    Scaled a = scaled(y), b = scaled(x);
    return truncated(y.sign * x.sign, {divide_integers(n, x.digits), a.scale - extra - b.scale}, p);
}

Model read_operand(FuzzedDataProvider &in, int max_count) {
    Model m;
    int count = in.ConsumeIntegralInRange<int>(0, max_count);
    bool negative = in.ConsumeBool();
    m.exponent = in.ConsumeIntegralInRange<int>(-60, 60);
    for (int i = 0; i < count; i++) m.digits.push_back(in.ConsumeIntegralInRange<int>(0, 9));
    // Long runs of nines and zeros reach the carries and borrows.
    if (count > 0 && in.ConsumeBool()) {
        int from = in.ConsumeIntegralInRange<int>(0, count - 1);
        int fill = in.ConsumeBool() ? 9 : 0;
        for (int i = from; i < count; i++) m.digits[(size_t)i] = fill;
    }
    strip_leading(m.digits);
    while (!m.digits.empty() && m.digits.back() == 0) m.digits.pop_back();
    if (!m.digits.empty()) m.sign = negative ? -1 : 1;
    return m;
}

void load(int k, const Model &m) {
    WorkRegister &w = work_register(k);
    std::memset(w.digits, 0, sizeof w.digits);
    w.count = (int16_t)m.digits.size();
    w.exponent = m.sign ? (int32_t)m.exponent : 0;
    w.sign = m.sign > 0 ? sign_plus : m.sign < 0 ? sign_minus : sign_zero;
    for (size_t i = 0; i < m.digits.size(); i++) w.digits[i] = (int16_t)m.digits[i];
}

// W2 as a model: trailing zeros of an unnormalised copy dropped.
Model result() {
    Model m;
    assert(W2.count >= 0 && W2.count <= max_buffer_digits);
    for (int i = 0; i < W2.count; i++) {
        assert(W2.digits[i] >= 0 && W2.digits[i] <= 9);
        m.digits.push_back(W2.digits[i]);
    }
    while (!m.digits.empty() && m.digits.back() == 0) m.digits.pop_back();
    if (m.digits.empty()) return m;
    assert(m.digits[0] != 0);
    m.sign = W2.sign == sign_minus ? -1 : 1;
    assert(W2.sign == sign_minus || W2.sign == sign_plus);
    m.exponent = W2.exponent;
    return m;
}

void print(const char *name, const Model &m) {
    std::fprintf(stderr, "%s = %c0.", name, m.sign < 0 ? '-' : m.sign > 0 ? '+' : ' ');
    for (int d : m.digits) std::fputc('0' + d, stderr);
    std::fprintf(stderr, "e%lld (%zu digits)\n", (long long)m.exponent, m.digits.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    int op = in.ConsumeIntegralInRange<int>(0, 3);
    static const int16_t precisions[] = {3, 4, 18, 19, 40, 100, 300, 1075};
    set_precision(in.ConsumeBool() ? precisions[in.ConsumeIntegralInRange<int>(0, 7)]
                                   : (int16_t)in.ConsumeIntegralInRange<int>(3, 1075));
    int longest = buffer_digits < max_precision ? buffer_digits : max_precision;
    if (op == 3 && longest > 400) longest = 400;  // the model's division is slow
    Model y = read_operand(in, longest), x = read_operand(in, longest);
    if (op == 3 && x.sign == 0) return 0;
    load(1, y);
    load(0, x);
    int p = work_digits;
    Model expected;
    int ok = 0;
    switch (op) {
    case 0: expected = model_add(y, x, p), ok = work_add(); break;
    case 1: expected = model_subtract(y, x, p), ok = work_subtract(); break;
    case 2: expected = model_multiply(y, x, p), ok = work_multiply(); break;
    default: expected = model_divide(y, x, p), ok = work_divide(); break;
    }
    assert(ok == 1);
    Model got = result();
    if (got.sign != expected.sign || got.exponent != expected.exponent || got.digits != expected.digits) {
        static const char ops[] = "+-*/";
        std::fprintf(stderr, "precision %d, y %c x\n", precision, ops[op]);
        print("y", y);
        print("x", x);
        print("expected", expected);
        print("got", got);
        std::abort();
    }
    return 0;
}
