#include "functions/combinatorics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "arith/add_subtract.h"
#include "arith/divide.h"
#include "arith/multiply.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "functions/raised_precision.h"
#include "platform/interrupt.h"
#include "platform/messages.h"

namespace {

// ------------------------------------------------------------ the arguments

// y and x must be integers of either sign's magnitude: negative first, as
// FACT does, then a fraction.
[[nodiscard]] int check_arguments() {
    if (W0.sign == sign_minus || W1.sign == sign_minus) return fail(msg_negative_argument);
    if (W0.count > W0.exponent || W1.count > W1.exponent) return fail(msg_argument_not_integer);
    return 1;
}

// A register's integer value when it is below 10^18, else -1.
int64_t small_value(const WorkRegister &w) {
    if (w.count == 0) return 0;
    if (w.exponent > 18) return -1;
    int64_t v = 0;
    for (int i = 0; i < w.exponent; i++) v = v * 10 + (i < w.count ? w.digits[i] : 0);
    return v;
}

// log10 of a positive register's value, roughly.
double log10_of(const WorkRegister &w) {
    double m = 0;
    for (int i = 0; i < 17; i++) m = m * 10 + (i < w.count ? w.digits[i] : 0);
    return std::log10(m) - 17 + w.exponent;
}

// Wk = v for 0 <= v < 2^64.
void set_word(int k, uint64_t v) {
    work_clear(k);
    if (v == 0) return;
    WorkRegister &w = work_register(k);
    int16_t digits[20];
    int n = 0;
    for (; v > 0; v /= 10) digits[n++] = (int16_t)(v % 10);
    for (int i = 0; i < n; i++) w.digits[i] = digits[n - 1 - i];
    w.count = (int16_t)n;
    w.exponent = n;
    w.sign = sign_plus;
    (void)work_normalize(k);  // drops trailing zeros; far below the range
}

bool is_zero(const WorkRegister &w) { return w.count == 0; }

// y < x for two non-negative integers.
bool below(const WorkRegister &y, const WorkRegister &x) {
    if (is_zero(y) || is_zero(x)) return is_zero(y) && !is_zero(x);
    if (y.exponent != x.exponent) return y.exponent < x.exponent;
    int n = std::max(y.count, x.count);
    for (int i = 0; i < n; i++) {
        int a = i < y.count ? y.digits[i] : 0, b = i < x.count ? x.digits[i] : 0;
        if (a != b) return a < b;
    }
    return false;
}

// ------------------------------------------------------------ exact integers

// A non-negative integer as decimal digits, least significant first.
using Digits = std::vector<uint8_t>;

void trim(Digits &a) {
    while (!a.empty() && a.back() == 0) a.pop_back();
}

// The stored digits of an integer register (its trailing zeros are the
// exponent's, counted apart).
Digits digits_of(const WorkRegister &w) {
    Digits a;
    for (int i = w.count - 1; i >= 0; i--) a.push_back((uint8_t)w.digits[i]);
    trim(a);
    return a;
}

int compare(const Digits &a, const Digits &b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

void subtract_from(Digits &a, const Digits &b) {  // a -= b, a >= b
    int borrow = 0;
    for (size_t i = 0; i < a.size(); i++) {
        int v = a[i] - borrow - (i < b.size() ? b[i] : 0);
        borrow = v < 0;
        a[i] = (uint8_t)(borrow ? v + 10 : v);
    }
    trim(a);
}

// a /= d when d divides a; returns whether it did (a unchanged otherwise).
bool divide_exactly(Digits &a, int d) {
    Digits q(a.size());
    int r = 0;
    for (size_t i = a.size(); i-- > 0;) {
        r = r * 10 + a[i];
        q[i] = (uint8_t)(r / d);
        r %= d;
    }
    if (r != 0) return false;
    trim(q);
    a = q;
    return true;
}

void multiply_small(Digits &a, int d) {
    int carry = 0;
    for (uint8_t &x : a) {
        int v = x * d + carry;
        x = (uint8_t)(v % 10);
        carry = v / 10;
    }
    for (; carry > 0; carry /= 10) a.push_back((uint8_t)(carry % 10));
}

Digits multiply(const Digits &a, const Digits &b) {
    if (a.empty() || b.empty()) return {};
    std::vector<uint32_t> t(a.size() + b.size() + 1, 0);
    for (size_t i = 0; i < a.size(); i++)
        for (size_t j = 0; j < b.size(); j++) t[i + j] += a[i] * b[j];
    Digits r(t.size());
    uint64_t carry = 0;
    for (size_t i = 0; i < t.size(); i++) {
        uint64_t v = t[i] + carry;
        r[i] = (uint8_t)(v % 10);
        carry = v / 10;
    }
    trim(r);
    return r;
}

// a / b for b dividing a, by long division.
Digits quotient(const Digits &a, const Digits &b) {
    Digits q(a.size(), 0), r;
    for (size_t i = a.size(); i-- > 0;) {
        r.insert(r.begin(), a[i]);
        trim(r);
        while (compare(r, b) >= 0) {
            subtract_from(r, b);
            q[i]++;
        }
    }
    trim(q);
    return q;
}

// ------------------------------------------------------------ cut products

// A product of positive factors cut to the working length, kept in a
// SavedNumber, with a count of the steps that may have cut it (each cut
// lowers it by less than one unit of its last work digit, relatively).
struct Product {
    SavedNumber value;
    int64_t cuts = 0;
    uint64_t word = 1;  // factors gathered before they are multiplied in

    Product() : value{} { saved_set_integer(&value, 1); }

    [[nodiscard]] int times_register(int k) {  // value *= Wk (W0 or W2)
        work_copy(k, 0);
        work_restore(&value, 1);
        if (W1.count + W0.count > work_digits) cuts++;
        if (!work_multiply()) return 0;
        work_save(2, &value);
        return 1;
    }
    [[nodiscard]] int flush() {
        if (word == 1) return 1;
        set_word(0, word);
        word = 1;
        return times_register(0);
    }
    [[nodiscard]] int times(uint64_t f) {
        if (word > UINT64_MAX / f && !flush()) return 0;
        word *= f;
        return 1;
    }
};

// Whether every value within the relative bound of W2 (above it, and below
// it too when two_sided) has the same first `digits` digits as W2: the
// digits after them, read as a fraction f of one unit of the last, must keep
// f + u below 1 (and f - u at or above 0), u being the bound in those units.
bool settled(int digits, int64_t cuts, bool two_sided) {
    double f = 0, scale = 0.1;
    for (int i = digits; i < digits + 17; i++, scale /= 10) f += (i < W2.count ? W2.digits[i] : 0) * scale;
    double u = (double)(cuts + 3) * std::pow(10.0, digits - work_digits + 1);
    return f + u < 1 && (!two_sided || f - u >= 0);
}

// Runs compute (W2 = the result, *cuts and *two_sided set) with ten, then
// forty, then a hundred and twenty guard digits beyond the precision until
// the bound settles the digits that will be stored.
template <typename Compute>
[[nodiscard]] int settled_result(Compute compute) {
    int digits = precision;
    for (int extra : {10, 40, 120}) {
        RaisedPrecision raised(extra);
        int64_t cuts = 0;
        bool two_sided = false;
        if (!compute(&cuts, &two_sided)) return 0;
        if (cuts == 0 || settled(digits, cuts, two_sided) || precision == max_precision) return 1;
    }
    return 1;
}

// ------------------------------------------------------------ COMB and PERM

// The primes up to n are sieved in segments (the small primes up to the
// square root first), so that the memory stays small whatever n is. Up to
// legendre_limit the prime powers are the quicker way for a large m; up to
// sieve_limit they still are where the quotient's numerator alone would
// leave the range and only the slower steps remain.
constexpr int64_t legendre_limit = 100000000;
constexpr int64_t sieve_limit = 4000000000;

std::vector<bool> composite_sieve(int64_t n) {
    std::vector<bool> composite((size_t)n + 1, false);
    for (int64_t i = 2; i * i <= n; i++)
        if (!composite[(size_t)i])
            for (int64_t j = i * i; j <= n; j += i) composite[(size_t)j] = true;
    return composite;
}

// Calls each(p) for every prime p <= n in increasing order; 0 as soon as
// each does.
template <typename Each>
[[nodiscard]] int for_each_prime(int64_t n, Each each) {
    int64_t root = (int64_t)std::sqrt((double)n);
    while (root * root > n) root--;
    while ((root + 1) * (root + 1) <= n) root++;
    std::vector<bool> small_composite = composite_sieve(root);
    std::vector<int64_t> small_primes;
    for (int64_t p = 2; p <= root; p++)
        if (!small_composite[(size_t)p]) small_primes.push_back(p);
    constexpr int64_t segment = 1 << 18;
    std::vector<bool> composite((size_t)segment);
    for (int64_t low = 2; low <= n; low += segment) {
        int64_t high = std::min(n, low + segment - 1);
        std::fill(composite.begin(), composite.end(), false);
        for (int64_t p : small_primes) {
            if (p * p > high) break;
            for (int64_t j = std::max(p * p, (low + p - 1) / p * p); j <= high; j += p)
                composite[(size_t)(j - low)] = true;
        }
        for (int64_t q = low; q <= high; q++)
            if (!composite[(size_t)(q - low)] && !each(q)) return 0;
    }
    return 1;
}

// C(n, k) over the prime powers that divide it (Legendre): the exponent of
// p is the number of carries when k and n - k are added in base p, so each
// p^e is at most n and fits a word.
[[nodiscard]] int comb_by_primes(int64_t n, int64_t k, int64_t *cuts) {
    Product product;
    int64_t primes = 0;
    if (!for_each_prime(n, [&](int64_t p) -> int {
            int64_t power = 1;
            for (int64_t q = p; q <= n; q = q > n / p ? n + 1 : q * p)
                if (n / q - k / q - (n - k) / q > 0) power *= p;
            if (power > 1 && !product.times((uint64_t)power)) return 0;
            return (++primes % 4096) != 0 || !interrupted();
        }))
        return 0;
    if (!product.flush()) return 0;
    work_restore(&product.value, 2);
    *cuts = product.cuts;
    return 1;
}

// W2 = n - i (0 <= i < 10^18) cut to the working length, digit for digit:
// exactly when n has few digits before the point; else n lies so far above
// i that the cut of n - i is n less one unit of the last work digit.
[[nodiscard]] int n_minus(const SavedNumber *n, int64_t i) {
    work_restore(n, 2);
    if (i == 0) return 1;
    int32_t places = n->exponent;  // n is an integer: its digits before the point
    if (places <= work_digits + 20) {
        Digits d(places, 0);
        for (int j = 0; j < n->count; j++) d[places - 1 - j] = (uint8_t)n->digits[j];
        Digits small;
        for (int64_t v = i; v > 0; v /= 10) small.push_back((uint8_t)(v % 10));
        subtract_from(d, small);
        work_clear(2);
        int count = (int)std::min<size_t>(d.size(), (size_t)work_digits);
        for (int j = 0; j < count; j++) W2.digits[j] = d[d.size() - 1 - j];
        W2.count = (int16_t)count;
        W2.exponent = (int32_t)d.size();
        W2.sign = d.empty() ? sign_zero : sign_plus;
        return work_normalize(2);
    }
    while (W2.count < work_digits) W2.digits[W2.count++] = 0;
    for (int j = work_digits - 1; j >= 0; j--) {
        if (W2.digits[j] > 0) {
            W2.digits[j]--;
            break;
        }
        W2.digits[j] = 9;
    }
    return work_normalize(2);
}

// The product of (n - m + 1) ... n from the saved n, factors gathered into
// words while n is below 10^18, else each formed in the work registers (and
// counted as a cut when it has more digits than they keep).
[[nodiscard]] int falling_product(const SavedNumber *n_saved, int64_t n_small, int64_t m, Product *product) {
    for (int64_t i = 0; i < m; i++) {
        if (n_small >= 0) {
            if (!product->times((uint64_t)(n_small - i))) return 0;
            continue;
        }
        if (!n_minus(n_saved, i)) return 0;
        if (W2.exponent > work_digits) product->cuts++;
        if (!product->times_register(2)) return 0;
    }
    return product->flush();
}

// C(n, m) as (n - m + 1) ... n / m!: both products cut, the quotient too,
// so the bound holds on both sides.
[[nodiscard]] int comb_by_quotient(const SavedNumber *n_saved, int64_t n_small, int64_t m, int64_t *cuts) {
    Product numerator, denominator;
    if (!falling_product(n_saved, n_small, m, &numerator)) return 0;
    for (int64_t i = 2; i <= m; i++)
        if (!denominator.times((uint64_t)i)) return 0;
    if (!denominator.flush()) return 0;
    work_restore(&numerator.value, 1);
    work_restore(&denominator.value, 0);
    if (!work_divide()) return 0;
    *cuts = numerator.cuts + denominator.cuts;
    if (*cuts > 0 || W2.exponent > work_digits) *cuts += 1;
    return 1;
}

// C(n, m) as the running product of (n - m + i) / i for i = 1 ... m, the
// factors of either side gathered into words: after each division the value
// is C(n - m + i, i) at most a word's factors away, never above the result
// by more than a few words, so it stays in range where the numerator of the
// quotient alone would not. Every multiplication and division may cut.
[[nodiscard]] int comb_by_steps(const SavedNumber *n_saved, int64_t n_small, int64_t m, int64_t *cuts) {
    SavedNumber value{};
    saved_set_integer(&value, 1);
    uint64_t up = 1, down = 1;
    auto divide_by_down = [&]() {
        if (down == 1) return 1;
        work_restore(&value, 1);
        set_word(0, down);
        down = 1;
        if (!work_divide()) return 0;
        work_save(2, &value);
        ++*cuts;
        return 1;
    };
    auto multiply_by = [&](int k) {  // value *= Wk (W0 or W2)
        work_copy(k, 0);
        work_restore(&value, 1);
        if (!work_multiply()) return 0;
        work_save(2, &value);
        ++*cuts;
        return 1;
    };
    for (int64_t i = 1; i <= m; i++) {
        uint64_t f = (uint64_t)i;
        if (n_small >= 0) {
            uint64_t g = (uint64_t)(n_small - m + i);
            if (up > UINT64_MAX / g || down > UINT64_MAX / f) {
                set_word(0, up);
                up = 1;
                if (!multiply_by(0) || !divide_by_down()) return 0;
            }
            up *= g;
        } else {
            if (!n_minus(n_saved, m - i) || !multiply_by(2)) return 0;
            if (down > UINT64_MAX / f && !divide_by_down()) return 0;
        }
        down *= f;
    }
    if (up != 1) {
        set_word(0, up);
        if (!multiply_by(0)) return 0;
    }
    if (!divide_by_down()) return 0;
    work_restore(&value, 2);
    return 1;
}

// log10 of n! / (n - m)!, roughly, for 0 <= m <= n.
double log10_falling(const WorkRegister &n, int64_t n_small, int64_t m) {
    if (n_small >= 0 && n_small < 1000000000000000)
        return (std::lgamma((double)n_small + 1) - std::lgamma((double)(n_small - m) + 1)) / std::log(10.0);
    return (double)m * log10_of(n);
}

}  // namespace

int work_comb() {
    if (!check_arguments()) return 0;
    if (below(W1, W0)) {
        work_clear(2);  // more chosen than there are: no way
        return 1;
    }
    // m = min(x, y - x); y - x is exact whenever it is small.
    SavedNumber n_saved{}, k_saved{};
    work_save(1, &n_saved);
    work_save(0, &k_saved);
    int64_t n_small = small_value(W1), k_small = small_value(W0), m;
    if (n_small >= 0) {
        m = std::min(k_small, n_small - k_small);
    } else {
        if (!work_subtract()) return 0;  // W2 = y - x
        int64_t rest = small_value(W2);
        if (k_small >= 0 && (rest < 0 || k_small <= rest))
            m = k_small;
        else if (rest >= 0)
            m = rest;
        else
            return fail(msg_overflow);  // both above 10^18: far beyond the range
    }
    if (m == 0) {
        work_set_integer(2, 1);
        return 1;
    }
    work_restore(&n_saved, 1);
    double digits = log10_falling(W1, n_small, m) - std::lgamma((double)m + 1) / std::log(10.0);
    if (digits > max_exponent + 10.0) return fail(msg_overflow);
    // Where the quotient's numerator alone would leave the range: the prime
    // powers, else step by step.
    bool beyond = log10_falling(W1, n_small, m) > max_exponent - 100.0;
    bool by_primes = n_small >= 0 && n_small <= (beyond ? sieve_limit : legendre_limit) &&
                     2.0 * (double)m > (double)n_small / std::log((double)n_small);
    bool by_steps = !by_primes && beyond;
    if (!settled_result([&](int64_t *cuts, bool *two_sided) {
            *two_sided = !by_primes;
            if (by_primes) return comb_by_primes(n_small, m, cuts);
            return by_steps ? comb_by_steps(&n_saved, n_small, m, cuts) : comb_by_quotient(&n_saved, n_small, m, cuts);
        }))
        return 0;
    if (W2.exponent > max_exponent) return fail(msg_overflow);
    return 1;
}

int work_perm() {
    if (!check_arguments()) return 0;
    if (below(W1, W0)) {
        work_clear(2);
        return 1;
    }
    SavedNumber n_saved{};
    work_save(1, &n_saved);
    int64_t n_small = small_value(W1), k = small_value(W0);
    if (k == 0) {
        work_set_integer(2, 1);
        return 1;
    }
    // y!/(y-x)! >= x!, beyond the range for every x above 10^9.
    if (k < 0 || k > 1000000000) return fail(msg_overflow);
    if (log10_falling(W1, n_small, k) > max_exponent + 10.0) return fail(msg_overflow);
    if (!settled_result([&](int64_t *cuts, bool *) {
            Product product;
            if (!falling_product(&n_saved, n_small, k, &product)) return 0;
            work_restore(&product.value, 2);
            *cuts = product.cuts;
            return 1;
        }))
        return 0;
    if (W2.exponent > max_exponent) return fail(msg_overflow);
    return 1;
}

namespace {

// Takes the factors 2 and 5 out of a, counting them.
void take_out_2_and_5(Digits &a, int64_t *twos, int64_t *fives) {
    while (!a.empty() && divide_exactly(a, 2)) ++*twos;
    while (!a.empty() && divide_exactly(a, 5)) ++*fives;
}

// gcd of two odd numbers, by subtraction and halving.
[[nodiscard]] int odd_gcd(Digits a, Digits b, Digits *g) {
    for (int64_t steps = 0;; steps++) {
        int c = compare(a, b);
        if (c == 0) break;
        Digits &big = c > 0 ? a : b;
        subtract_from(big, c > 0 ? b : a);
        while (divide_exactly(big, 2)) {
        }
        if ((steps & 255) == 0 && interrupted()) return 0;
    }
    *g = a;
    return 1;
}

// W2 = m x 2^twos x 5^fives, cut to the working length; "** Overflow **"
// beyond the range.
[[nodiscard]] int result_of(Digits m, int64_t twos, int64_t fives) {
    int64_t tens = std::min(twos, fives);
    for (int64_t i = tens; i < twos; i++) multiply_small(m, 2);
    for (int64_t i = tens; i < fives; i++) multiply_small(m, 5);
    work_clear(2);
    if (m.empty()) return 1;
    int64_t exponent = (int64_t)m.size() + tens;
    if (exponent > max_exponent) return fail(msg_overflow);
    int n = (int)std::min<size_t>(m.size(), (size_t)work_digits);
    for (int i = 0; i < n; i++) W2.digits[i] = m[m.size() - 1 - i];
    W2.count = (int16_t)n;
    W2.exponent = (int32_t)exponent;
    W2.sign = sign_plus;
    return work_normalize(2);
}

// The two arguments as odd parts (coprime to 10) and counts of 2 and 5.
struct Factored {
    Digits odd;
    int64_t twos = 0, fives = 0;
};

Factored factored(const WorkRegister &w) {
    Factored f;
    f.odd = digits_of(w);
    f.twos = f.fives = (int64_t)w.exponent - w.count;  // the trailing zeros
    take_out_2_and_5(f.odd, &f.twos, &f.fives);
    return f;
}

}  // namespace

int work_gcd() {
    if (!check_arguments()) return 0;
    if (is_zero(W0) || is_zero(W1)) {  // gcd(y, 0) = y
        work_copy(is_zero(W0) ? 1 : 0, 2);
        return 1;
    }
    Factored y = factored(W1), x = factored(W0);
    Digits g;
    if (!odd_gcd(y.odd, x.odd, &g)) return 0;
    return result_of(g, std::min(y.twos, x.twos), std::min(y.fives, x.fives));
}

int work_lcm() {
    if (!check_arguments()) return 0;
    if (is_zero(W0) || is_zero(W1)) {  // lcm(y, 0) = 0
        work_clear(2);
        return 1;
    }
    Factored y = factored(W1), x = factored(W0);
    Digits g;
    if (!odd_gcd(y.odd, x.odd, &g)) return 0;
    return result_of(multiply(y.odd, quotient(x.odd, g)), std::max(y.twos, x.twos), std::max(y.fives, x.fives));
}
