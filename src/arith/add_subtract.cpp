#include "arith/add_subtract.h"

#include <cassert>
#include <cstring>

#include "arith/number.h"
#include "arith/precision.h"
#include "arith/simd.h"

int16_t flip_sign(int16_t sign) { return sign == sign_plus ? sign_minus : sign == sign_minus ? sign_plus : sign_zero; }

// Carry settling over a run of positions, right to left. After a position-
// wise addition every position holds 0 ... 18; a position passes a carry to
// its left neighbour when it is above 9 (it generates one) or equals 9 and
// receives one (it propagates it). Written as bit masks with the rightmost
// position as bit 0, the incoming carries are those of the binary sum
// G + (G | P) + carry_in: a generating bit makes 1 + 1, a propagating bit
// 1 + carry, any other bit 0 + carry. Subtraction is the same with borrows:
// a position below 0 generates one, a 0 propagates it.
#if NUMBRA_SSE2
#include <emmintrin.h>

namespace {

constexpr uint8_t reverse_byte(unsigned b) {
    unsigned r = 0;
    for (int i = 0; i < 8; i++) r |= ((b >> i) & 1u) << (7 - i);
    return (uint8_t)r;
}

struct ByteReversal {
    uint8_t table[256];
    constexpr ByteReversal() : table() {
        for (unsigned b = 0; b < 256; b++) table[b] = reverse_byte(b);
    }
};
constexpr ByteReversal byte_reversal;

inline unsigned reverse16(unsigned m) {
    return (unsigned)byte_reversal.table[m & 0xff] << 8 | byte_reversal.table[m >> 8];
}

// Lane i of the result is -1 where bit i of m is set (m has 16 bits).
inline void mask_to_lanes(unsigned m, __m128i &first8, __m128i &last8) {
    const __m128i bits = _mm_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128);
    first8 = _mm_cmpeq_epi16(_mm_and_si128(_mm_set1_epi16((short)(m & 0xff)), bits), bits);
    last8 = _mm_cmpeq_epi16(_mm_and_si128(_mm_set1_epi16((short)(m >> 8)), bits), bits);
}

// Settles the sixteen positions d[0 .. 16) given the carry (or borrow) from
// the right; returns the one passed on to the left.
template <bool borrow>
inline int settle16(int16_t *d, int carry) {
    __m128i a = _mm_loadu_si128((const __m128i *)d);
    __m128i b = _mm_loadu_si128((const __m128i *)(d + 8));
    __m128i ga, gb, pa, pb;
    if (borrow) {
        ga = _mm_cmplt_epi16(a, _mm_setzero_si128()), gb = _mm_cmplt_epi16(b, _mm_setzero_si128());
        pa = _mm_cmpeq_epi16(a, _mm_setzero_si128()), pb = _mm_cmpeq_epi16(b, _mm_setzero_si128());
    } else {
        ga = _mm_cmpgt_epi16(a, _mm_set1_epi16(9)), gb = _mm_cmpgt_epi16(b, _mm_set1_epi16(9));
        pa = _mm_cmpeq_epi16(a, _mm_set1_epi16(9)), pb = _mm_cmpeq_epi16(b, _mm_set1_epi16(9));
    }
    unsigned g = reverse16((unsigned)_mm_movemask_epi8(_mm_packs_epi16(ga, gb)));
    unsigned x = g | reverse16((unsigned)_mm_movemask_epi8(_mm_packs_epi16(pa, pb)));
    unsigned t = g + x + (unsigned)carry;
    unsigned in = reverse16((t ^ g ^ x) & 0xffff);  // bit i: a carry into d[i]
    __m128i ca, cb;
    mask_to_lanes(in, ca, cb);
    if (borrow) {
        a = _mm_add_epi16(a, ca), b = _mm_add_epi16(b, cb);  // minus the borrow (lanes are -1)
        a = _mm_add_epi16(a, _mm_and_si128(_mm_cmplt_epi16(a, _mm_setzero_si128()), _mm_set1_epi16(10)));
        b = _mm_add_epi16(b, _mm_and_si128(_mm_cmplt_epi16(b, _mm_setzero_si128()), _mm_set1_epi16(10)));
    } else {
        a = _mm_sub_epi16(a, ca), b = _mm_sub_epi16(b, cb);  // plus the carry
        a = _mm_sub_epi16(a, _mm_and_si128(_mm_cmpgt_epi16(a, _mm_set1_epi16(9)), _mm_set1_epi16(10)));
        b = _mm_sub_epi16(b, _mm_and_si128(_mm_cmpgt_epi16(b, _mm_set1_epi16(9)), _mm_set1_epi16(10)));
    }
    _mm_storeu_si128((__m128i *)d, a);
    _mm_storeu_si128((__m128i *)(d + 8), b);
    return (int)(t >> 16) & 1;
}

}  // namespace
#endif

// Settles positions t[from .. to) right to left with the carry (borrow)
// coming from position `to`; returns the one left for position from - 1.
template <bool borrow>
static int settle_run(int16_t *t, int from, int to, int carry) {
    int p = to;
#if NUMBRA_SSE2
    for (; p - 16 >= from; p -= 16) carry = settle16<borrow>(t + p - 16, carry);
#endif
    for (p--; p >= from; p--) {
        int v = borrow ? t[p] - carry : t[p] + carry;
        carry = borrow ? v < 0 : v > 9;
        t[p] = (int16_t)(borrow ? v + 10 * carry : v - 10 * carry);
    }
    return carry;
}

// t[i] += s[i] or t[i] -= s[i] for i < n, position by position (no carries);
// t and s are different registers' digits.
template <bool subtract>
static void combine_positions(int16_t *t, const int16_t *s, int n) {
    int i = 0;
#if NUMBRA_SSE2
    for (; i + 8 <= n; i += 8) {
        __m128i a = _mm_loadu_si128((const __m128i *)(t + i));
        __m128i b = _mm_loadu_si128((const __m128i *)(s + i));
        _mm_storeu_si128((__m128i *)(t + i), subtract ? _mm_sub_epi16(a, b) : _mm_add_epi16(a, b));
    }
#endif
    for (; i < n; i++) t[i] = (int16_t)(subtract ? t[i] - s[i] : t[i] + s[i]);
}

// Adds the digits of `small` into W2 at offset `at` (W2 position at + i gets
// digit i), with every carry settled: the digits are added position by
// position first (sums up to 18), then one pass from the last added position
// leftward carries the tens. The digits that result are those of the exact
// sum, the same as settling each carry as it arises; W2 has a free position
// left of the larger operand, so no carry passes position 0.
static void add_digits_at(const WorkRegister &small, int at) {
    int16_t *t = W2.digits;
    const int16_t *s = small.digits;
    const int n = small.count;
    combine_positions<false>(t + at, s, n);
    int carry = settle_run<false>(t, at, at + n, 0);
    for (int p = at - 1; carry; p--) {
        assert(p >= 0);
        int v = t[p] + 1;
        carry = v > 9;
        t[p] = (int16_t)(v - 10 * carry);
    }
}

// Subtracts the digits of `small` from W2 at offset `at` in the same two
// steps: position by position (differences down to -9), then one pass of
// borrows from the last position leftward. Returns 1 when a borrow is left
// over past position 0: W2 then holds 10^count minus the difference.
static int subtract_digits_at(const WorkRegister &small, int at) {
    int16_t *t = W2.digits;
    const int16_t *s = small.digits;
    const int n = small.count;
    combine_positions<true>(t + at, s, n);
    int borrow = settle_run<true>(t, at, at + n, 0);
    for (int p = at - 1; borrow && p >= 0; p--) {
        int v = t[p] - 1;
        borrow = v < 0;
        t[p] = (int16_t)(v + 10 * borrow);
    }
    return borrow;
}

// W2's digits over its count replaced by their ten's complement, 10^count
// minus their value (which is not zero).
static void ten_complement_w2() {
    int last = W2.count - 1;
    while (last >= 0 && W2.digits[last] == 0) last--;
    assert(last >= 0);
    W2.digits[last] = (int16_t)(10 - W2.digits[last]);
    for (int p = 0; p < last; p++) W2.digits[p] = (int16_t)(9 - W2.digits[p]);
}

int work_add() {
    if (W0.count == 0) {
        work_copy(1, 2);
        return 1;
    }
    if (W1.count == 0) {
        work_copy(0, 2);
        return 1;
    }
    if (W0.sign != W1.sign) {
        W0.sign = flip_sign(W0.sign);
        return work_subtract();
    }
    bool y_bigger = W1.exponent >= W0.exponent;
    const WorkRegister &big = y_bigger ? W1 : W0;
    const WorkRegister &small = y_bigger ? W0 : W1;
    int64_t d = (int64_t)big.exponent - small.exponent;
    if (d > work_digits) {
        work_copy(y_bigger ? 1 : 0, 2);
        return 1;
    }
    // W2 = big one place to the right, zeros around it where the sum needs
    // them. Only the positions the sum uses are cleared (within clear_digits,
    // as a full clear would): normalisation zeroes every position after the
    // digits it keeps, up to clear_digits, so the result is the same as after
    // clearing all of W2 first.
    int span = small.count + (int)d;
    const int count = (big.count > span ? big.count : span) + 1;
    const int used = count < clear_digits ? count : clear_digits;
    W2.digits[0] = 0;
    if (1 + big.count < used)
        std::memset(W2.digits + 1 + big.count, 0, (size_t)(used - 1 - big.count) * sizeof W2.digits[0]);
    std::memcpy(W2.digits + 1, big.digits, (size_t)big.count * sizeof W2.digits[0]);
    W2.exponent = wrap_add(big.exponent, 1);
    W2.sign = big.sign;
    W2.count = (int16_t)count;
    add_digits_at(small, 1 + (int)d);
    return work_normalize(2);
}

// Compares the magnitudes' digit strings of two numbers with equal exponents:
// >0 when a is larger, <0 when b is, 0 when equal.
static int compare_digits(const WorkRegister &a, const WorkRegister &b) {
    int n = a.count > b.count ? a.count : b.count;
    for (int i = 0; i < n; i++)
        if (a.digits[i] != b.digits[i]) return a.digits[i] - b.digits[i];
    return 0;
}

int work_subtract() {
    if (W0.count == 0) {
        work_copy(1, 2);
        return 1;
    }
    if (W1.count == 0) {
        work_copy(0, 2);
        W2.sign = flip_sign(W2.sign);
        return 1;
    }
    if (W0.sign != W1.sign) {
        W0.sign = flip_sign(W0.sign);
        return work_add();
    }
    bool x_bigger;
    if (W0.exponent != W1.exponent) {
        x_bigger = W0.exponent > W1.exponent;
    } else {
        int c = compare_digits(W0, W1);
        if (c == 0) {
            work_clear(2);
            return 1;
        }
        x_bigger = c > 0;
    }
    if (x_bigger) W0.sign = flip_sign(W0.sign);
    const WorkRegister &big = x_bigger ? W0 : W1;
    const WorkRegister &small = x_bigger ? W1 : W0;
    int64_t d = (int64_t)big.exponent - small.exponent;
    if (d > work_digits) {
        work_copy(x_bigger ? 0 : 1, 2);  // the result's sign is now W0's or W1's sign as chosen
        return 1;
    }
    // W2 = big cut to work_digits, as work_copy makes it, with zeros after it
    // only over the positions the difference uses (within clear_digits);
    // normalisation zeroes the rest, so the result is the same as after
    // work_copy's full clear.
    const int kept = big.count < work_digits ? big.count : work_digits;
    W2.exponent = big.exponent;
    W2.sign = big.sign;  // W0's or W1's sign as chosen
    W2.count = (int16_t)kept;
    std::memcpy(W2.digits, big.digits, (size_t)kept * sizeof W2.digits[0]);
    int span = small.count + (int)d;
    const int used = span < clear_digits ? span : clear_digits;
    if (kept < used) std::memset(W2.digits + kept, 0, (size_t)(used - kept) * sizeof W2.digits[0]);
    if (span > W2.count) W2.count = (int16_t)span;
    if (subtract_digits_at(small, (int)d)) {
        // The larger magnitude was cut to work_digits digits above, and with
        // equal exponents the cut can leave it below the other operand (both
        // longer than work_digits, alike in their first work_digits digits,
        // as after PREC lowered the precision). The difference is then
        // negative: take it as minus (smaller - cut larger), exactly.
        ten_complement_w2();
        W2.sign = flip_sign(W2.sign);
    }
    return work_normalize(2);
}
