#include "arith/limbs.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>

#include "arith/simd.h"

#if NUMBRA_SSE2
#include <emmintrin.h>

// Sixteen digits (most significant first) to the two limbs they make, by
// pairwise multiply-adds: digit pairs to 0..99, pairs of those to 0..9999,
// pairs of those to 0..99999999. out[0] gets the first eight digits' limb.
static inline void sixteen_digits_in(const int16_t *d, uint32_t out[2]) {
    const __m128i w10 = _mm_set1_epi32(0x0001000a);     // (10, 1) per pair
    const __m128i w100 = _mm_set1_epi32(0x00010064);    // (100, 1)
    const __m128i w10000 = _mm_set1_epi32(0x00012710);  // (10000, 1)
    __m128i a = _mm_madd_epi16(_mm_loadu_si128((const __m128i *)d), w10);
    __m128i b = _mm_madd_epi16(_mm_loadu_si128((const __m128i *)(d + 8)), w10);
    __m128i c = _mm_madd_epi16(_mm_packs_epi32(a, b), w100);
    __m128i e = _mm_madd_epi16(_mm_packs_epi32(c, c), w10000);
    out[0] = (uint32_t)_mm_cvtsi128_si32(e);
    out[1] = (uint32_t)_mm_cvtsi128_si32(_mm_srli_si128(e, 4));
}

// Two limbs to their sixteen digits, the first limb's eight first: each limb
// split into two four-digit halves (v / 10000 as v * 3518437209 >> 45, exact
// for every 32-bit v), those into two-digit quarters (x / 100 as
// x * 5243 >> 19, exact below 43699) and those into digits (t / 10 as
// t * 6554 >> 16, exact below 100).
static inline void sixteen_digits_out(uint32_t first, uint32_t second, int16_t *d) {
    __m128i v = _mm_unpacklo_epi64(_mm_cvtsi32_si128((int)first), _mm_cvtsi32_si128((int)second));
    __m128i hi = _mm_srli_epi64(_mm_mul_epu32(v, _mm_set1_epi32((int)3518437209u)), 45);
    __m128i lo = _mm_sub_epi32(v, _mm_mul_epu32(hi, _mm_set1_epi32(10000)));
    __m128i x = _mm_packs_epi32(_mm_or_si128(hi, _mm_slli_epi64(lo, 32)), _mm_setzero_si128());
    __m128i q = _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(5243)), 3);
    __m128i r = _mm_sub_epi16(x, _mm_mullo_epi16(q, _mm_set1_epi16(100)));
    __m128i t = _mm_unpacklo_epi16(q, r);  // eight two-digit values in order
    __m128i tens = _mm_mulhi_epu16(t, _mm_set1_epi16(6554));
    __m128i units = _mm_sub_epi16(t, _mm_mullo_epi16(tens, _mm_set1_epi16(10)));
    _mm_storeu_si128((__m128i *)d, _mm_unpacklo_epi16(tens, units));
    _mm_storeu_si128((__m128i *)(d + 8), _mm_unpackhi_epi16(tens, units));
}
#endif

#if NUMBRA_AVX2_CONVERSIONS
#include <immintrin.h>

#include "platform/test_hooks.h"

// Thirty-two digits (most significant first) to their four limbs, least
// significant first, by the same pairwise multiply-adds as sixteen_digits_in.
// The 256-bit packs work within each 128-bit half, so after the two packs
// the halves hold the limbs (d0-7, d16-23, .., ..) and (d8-15, d24-31, ..),
// and one permutation puts them in order.
// Returns the number of limbs written, from limbs[0] on, for the last digits.
__attribute__((target("avx2"))) static int digits_to_limbs_avx2(const int16_t *digits, int end, uint32_t *limbs) {
    const __m256i w10 = _mm256_set1_epi32(0x0001000a);
    const __m256i w100 = _mm256_set1_epi32(0x00010064);
    const __m256i w10000 = _mm256_set1_epi32(0x00012710);
    const __m256i order = _mm256_setr_epi32(5, 1, 4, 0, 5, 1, 4, 0);
    int k = 0;
    for (; end >= 4 * limb_digits; k += 4, end -= 4 * limb_digits) {
        const int16_t *d = digits + end - 4 * limb_digits;
        __m256i a = _mm256_madd_epi16(_mm256_loadu_si256((const __m256i *)d), w10);
        __m256i b = _mm256_madd_epi16(_mm256_loadu_si256((const __m256i *)(d + 16)), w10);
        __m256i c = _mm256_madd_epi16(_mm256_packs_epi32(a, b), w100);
        __m256i e = _mm256_madd_epi16(_mm256_packs_epi32(c, c), w10000);
        _mm_storeu_si128((__m128i *)(limbs + k), _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(e, order)));
    }
    return k;
}

// Four limbs to their thirty-two digits, the most significant limb's (the
// last in memory) first: the split of sixteen_digits_out on four lanes, the
// two 128-bit halves holding the two most and the two least significant
// limbs, put in order by the final permutations.
__attribute__((target("avx2"))) static void limbs_to_digits_avx2(const uint32_t *limbs, int16_t *d) {
    __m128i four = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i *)limbs), 0x1b);  // most significant first
    __m256i v = _mm256_cvtepu32_epi64(four);
    __m256i hi = _mm256_srli_epi64(_mm256_mul_epu32(v, _mm256_set1_epi32((int)3518437209u)), 45);
    __m256i lo = _mm256_sub_epi32(v, _mm256_mul_epu32(hi, _mm256_set1_epi32(10000)));
    __m256i t = _mm256_or_si256(hi, _mm256_slli_epi64(lo, 32));
    __m256i x = _mm256_packs_epi32(t, t);
    __m256i q = _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(5243)), 3);
    __m256i r = _mm256_sub_epi16(x, _mm256_mullo_epi16(q, _mm256_set1_epi16(100)));
    __m256i pairs = _mm256_unpacklo_epi16(q, r);
    __m256i tens = _mm256_mulhi_epu16(pairs, _mm256_set1_epi16(6554));
    __m256i units = _mm256_sub_epi16(pairs, _mm256_mullo_epi16(tens, _mm256_set1_epi16(10)));
    __m256i first = _mm256_unpacklo_epi16(tens, units), second = _mm256_unpackhi_epi16(tens, units);
    _mm256_storeu_si256((__m256i *)d, _mm256_permute2x128_si256(first, second, 0x20));
    _mm256_storeu_si256((__m256i *)(d + 16), _mm256_permute2x128_si256(first, second, 0x31));
}

// Read once at start-up; a conversion run before that (none is) would take
// the SSE2 loops, with the same results.
static const bool cpu_has_avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

static inline bool use_avx2() { return cpu_has_avx2 && !limb_conversions_avoid_avx2; }
#endif

int limbs_from_digits(const int16_t *digits, int count, uint32_t *limbs) {
    int n = (count + limb_digits - 1) / limb_digits;
    int end = count;
    int k = 0;
#if NUMBRA_AVX2_CONVERSIONS
    if (end >= 4 * limb_digits && use_avx2()) {
        k = digits_to_limbs_avx2(digits, end, limbs);
        end -= limb_digits * k;
    }
#endif
#if NUMBRA_SSE2
    for (; end >= 2 * limb_digits; k += 2, end -= 2 * limb_digits) {
        uint32_t pair[2];
        sixteen_digits_in(digits + end - 2 * limb_digits, pair);
        limbs[k] = pair[1];
        limbs[k + 1] = pair[0];
    }
#endif
    for (; end >= limb_digits; k++, end -= limb_digits) {
        const int16_t *d = digits + end - limb_digits;
        uint32_t hi = (uint32_t)(d[0] * 1000 + d[1] * 100 + d[2] * 10 + d[3]);
        uint32_t lo = (uint32_t)(d[4] * 1000 + d[5] * 100 + d[6] * 10 + d[7]);
        limbs[k] = hi * 10000 + lo;
    }
    if (end > 0) {
        uint32_t v = 0;
        for (int i = 0; i < end; i++) v = v * 10 + (uint32_t)digits[i];
        limbs[k] = v;
    }
    return n;
}

int limbs_from_padded_digits(const int16_t *digits, int count, int length, uint32_t *limbs) {
    assert(count <= length);
    // Limb k holds positions length - 8k - 8 .. length - 8k - 1; those
    // entirely at or past `count` are zero.
    int zero_limbs = (length - count) / limb_digits;
    std::memset(limbs, 0, (size_t)zero_limbs * sizeof limbs[0]);
    int end = length - zero_limbs * limb_digits;  // the rest: digits[0 .. end), read with zeros past count
    int n = (length + limb_digits - 1) / limb_digits;
    int k = zero_limbs;
    if (end > count && k < n) {  // the limb across the boundary
        int start = end - limb_digits > 0 ? end - limb_digits : 0;
        uint32_t v = 0;
        for (int i = start; i < end; i++) v = v * 10 + (uint32_t)(i < count ? digits[i] : 0);
        limbs[k++] = v;
        end = start;
    }
    int rest = limbs_from_digits(digits, end, limbs + k);
    assert(k + rest == n);
    (void)rest;
    return n;
}

// The eight digits of a limb below 10^8, most significant first.
static void limb_digits_out(uint32_t v, int16_t *d) {
    uint32_t hi = v / 10000, lo = v - hi * 10000;
    uint32_t a = hi / 100, b = hi - a * 100, c = lo / 100, e = lo - c * 100;
    d[0] = (int16_t)(a / 10), d[1] = (int16_t)(a % 10);
    d[2] = (int16_t)(b / 10), d[3] = (int16_t)(b % 10);
    d[4] = (int16_t)(c / 10), d[5] = (int16_t)(c % 10);
    d[6] = (int16_t)(e / 10), d[7] = (int16_t)(e % 10);
}

void limbs_to_digits(const uint32_t *limbs, int limb_count, int16_t *digits, int count) {
    int pos = count;
    int k = 0;
#if NUMBRA_AVX2_CONVERSIONS
    if (use_avx2())
        for (; k + 3 < limb_count && pos >= 4 * limb_digits; k += 4) {
            pos -= 4 * limb_digits;
            limbs_to_digits_avx2(limbs + k, digits + pos);
        }
#endif
#if NUMBRA_SSE2
    for (; k + 1 < limb_count && pos >= 2 * limb_digits; k += 2) {
        pos -= 2 * limb_digits;
        sixteen_digits_out(limbs[k + 1], limbs[k], digits + pos);
    }
#endif
    for (; k < limb_count && pos >= limb_digits; k++) {
        pos -= limb_digits;
        limb_digits_out(limbs[k], digits + pos);
    }
    if (k < limb_count && pos > 0) {
        uint32_t v = limbs[k++];
        while (pos > 0) {
            digits[--pos] = (int16_t)(v % 10);
            v /= 10;
        }
        assert(v == 0);
    }
    for (; k < limb_count; k++) assert(limbs[k] == 0);
    if (pos > 0) std::memset(digits, 0, (size_t)pos * sizeof digits[0]);
}

// out[0 .. n) = s[0 .. n) for the short copies out of a scratch buffer:
// four words a move, kept a loop (the barrier stops the compiler from
// making it a string instruction, whose start-up costs more than the copy).
static inline void copy_words(int16_t *out, const int16_t *s, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        uint64_t v;
        std::memcpy(&v, s + i, sizeof v);
        std::memcpy(out + i, &v, sizeof v);
        __asm__ volatile("" ::: "memory");
    }
    for (; i < n; i++) out[i] = s[i];
}

// The short range: at most 64 positions touch at most nine limbs, converted
// in five pairs into the scratch of 88 words.
static constexpr int short_range = 64;

// Positions from .. to - 1 of the count-digit form of limbs[0 .. limb_count)
// to out[0 .. to - from). A short range goes through scratch: every limb it
// touches converted there (two at a time on the vector path), the range
// copied out. A longer one: the limb cut by its start through an eight-digit
// scratch, whole limbs straight into place (four or two at a time on the
// vector paths), the limb cut by its end likewise. Limbs past limb_count
// count as zero.
void limbs_to_digit_range(const uint32_t *limbs, int limb_count, int count, int from, int to, int16_t *out) {
    assert(0 <= from && to <= count);
    // Position p belongs to limb (count - 1 - p) / 8, whose first digit
    // stands at position count - 8 k - 8 (negative for a short top limb).
    auto limb = [&](int k) { return k >= 0 && k < limb_count ? limbs[k] : 0u; };
    if (to - from <= short_range) {
        // A short range: every limb it touches into scratch, two at a time,
        // and the range copied out of it.
        if (from >= to) return;
        int k_high = (count - 1 - from) / limb_digits, k_low = (count - to) / limb_digits;
        int16_t scratch[short_range + 3 * limb_digits];
        int16_t *d = scratch;
        int k = k_high;
#if NUMBRA_SSE2
        for (; k >= k_low; k -= 2, d += 2 * limb_digits) sixteen_digits_out(limb(k), limb(k - 1), d);
#else
        for (; k >= k_low; k--, d += limb_digits) limb_digits_out(limb(k), d);
#endif
        const int16_t *s = scratch + (from - (count - limb_digits * k_high - limb_digits));
        copy_words(out, s, to - from);
        return;
    }
    // A limb cut by the range's start, then whole limbs, then one cut by its end.
    auto part = [&](int k, int first, int p, int stop) {
        int16_t d[limb_digits];
        limb_digits_out(limb(k), d);
        for (int i = p; i < stop; i++) out[i - from] = d[i - first];
    };
    int p = from;
    int k = (count - 1 - p) / limb_digits;
    int first = count - limb_digits * k - limb_digits;
    if (first != p) {
        int stop = first + limb_digits < to ? first + limb_digits : to;
        part(k, first, p, stop);
        p = stop;
        k--;
    }
    int16_t *d = out + (p - from);
    int whole = (to - p) / limb_digits;
#if NUMBRA_AVX2_CONVERSIONS
    // Four limbs k - 3 .. k at a time while all four lie below limb_count.
    if (whole >= 4 && use_avx2()) {
        for (; whole >= 4 && k - 3 >= 0 && k < limb_count; whole -= 4, k -= 4, d += 4 * limb_digits)
            limbs_to_digits_avx2(limbs + k - 3, d);
    }
#endif
#if NUMBRA_SSE2
    for (; whole >= 2; whole -= 2, k -= 2, d += 2 * limb_digits) sixteen_digits_out(limb(k), limb(k - 1), d);
#endif
    for (; whole >= 1; whole--, k--, d += limb_digits) limb_digits_out(limb(k), d);
    p = to - (to - p) % limb_digits;
    if (p < to) part(k, p, p, to);
}

void limbs_to_leading_digits(const uint32_t *limbs, int limb_count, int16_t *digits, int count, int keep) {
    assert(keep <= count);
    if (keep <= 0) return;
    limbs_to_digit_range(limbs, limb_count, count, 0, keep, digits);
    for (int k = (count + limb_digits - 1) / limb_digits; k < limb_count; k++) assert(limbs[k] == 0);
}

int limbs_digit_count(const uint32_t *limbs, int limb_count) {
    int k = limb_count - 1;
    while (k >= 0 && limbs[k] == 0) k--;
    if (k < 0) return 0;
    static const uint32_t powers[limb_digits] = {10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    int n = 1;
    while (n < limb_digits && limbs[k] >= powers[n - 1]) n++;
    return limb_digits * k + n;
}

// acc[j] += x * y[j]: with limbs below 10^8 each product is below 10^16, and
// up to 1844 of them fit one unsigned 64-bit column.
__attribute__((always_inline)) inline static void multiply_accumulate(uint64_t *__restrict acc,
                                                                      const uint32_t *__restrict y, uint32_t x, int n) {
    for (int j = 0; j < n; j++) acc[j] += (uint64_t)x * y[j];
}

// Four rows at once, so that each column is loaded and stored once for four
// products: acc[c] += x0 y[c] + x1 y[c - 1] + x2 y[c - 2] + x3 y[c - 3] for
// 0 <= c < n + 3, reading y[-3 .. n + 2]. A column gains at most four
// products below 10^16 here.
__attribute__((always_inline)) inline static void multiply_accumulate4(uint64_t *__restrict acc,
                                                                       const uint32_t *__restrict y,
                                                                       const uint32_t *__restrict x, int n) {
    const uint32_t x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3];
    for (int c = 0; c < n + 3; c++)
        acc[c] += (uint64_t)x0 * y[c] + (uint64_t)x1 * y[c - 1] + (uint64_t)x2 * y[c - 2] + (uint64_t)x3 * y[c - 3];
}

// acc[r + j] += x[r] y[j] for rows r = 0 .. rows - 1 and j = 0 .. n - 1.
// y is padded: y[n .. n + sweep_spill + 2] are zero, and y[-3 .. -1] are
// zero or limbs whose products (x[r] y[j] for j < 0, landing in columns
// acc[0 .. 2]) the caller does not use. So the four-row sweep runs over
// every column the rows reach, with no short columns left over at either
// end, and on over up to sweep_spill more columns (zero products, into
// room the caller keeps zeroed past the product) so that the count is a
// multiple of eight and the vector loop ends without a scalar tail.
constexpr int sweep_spill = 7;
__attribute__((always_inline)) inline static void multiply_rows(uint64_t *acc, const uint32_t *y, int n,
                                                                const uint32_t *x, int rows) {
    if (n < 8) {  // very short rows: the plain double loop beats the sweeps' set-up
        for (int r = 0; r < rows; r++)
            for (int j = 0; j < n; j++) acc[r + j] += (uint64_t)x[r] * y[j];
        return;
    }
    const int swept = (n + 3 + sweep_spill) / 8 * 8 - 3;  // n + 3 columns rounded up, less the three
    int r = 0;
    for (; r + 4 <= rows; r += 4) multiply_accumulate4(acc + r, y, x + r, swept);
    for (; r < rows; r++)
        if (x[r] != 0) multiply_accumulate(acc + r, y, x[r], n);
}

// y with three zero limbs before it and 3 + sweep_spill after, as
// multiply_rows reads it.
struct PaddedLimbs {
    uint32_t limbs[max_limbs + 6 + sweep_spill];
    PaddedLimbs(const uint32_t *y, int ly) {
        std::memset(limbs, 0, 3 * sizeof limbs[0]);
        std::memcpy(limbs + 3, y, (size_t)ly * sizeof limbs[0]);
        std::memset(limbs + 3 + ly, 0, (3 + sweep_spill) * sizeof limbs[0]);
    }
    const uint32_t *get() const { return limbs + 3; }
};

LIMB_SWEEP void limbs_multiply(const uint32_t *x, int lx, const uint32_t *y, int ly, uint32_t *p) {
    assert(lx >= 1 && ly >= 1 && lx <= max_limbs && ly <= max_limbs);
    if (lx > ly) {
        const uint32_t *t = x;
        x = y, y = t;
        int n = lx;
        lx = ly, ly = n;
    }
    // Every column collects at most lx products below 10^16 (the sweeps'
    // padding adds only zero products): below 2^64. The last four-row sweep
    // reaches column lx + ly - 2.
    uint64_t acc[2 * max_limbs + sweep_spill];
    std::memset(acc, 0, (size_t)(lx + ly + sweep_spill) * sizeof acc[0]);
    if (ly < 8) {
        multiply_rows(acc, y, ly, x, lx);  // the plain double loop, which reads no padding
    } else {
        const PaddedLimbs padded(y, ly);
        multiply_rows(acc, padded.get(), ly, x, lx);
    }
    [[maybe_unused]] const uint64_t carry = limbs_carry_columns(acc, lx + ly, p);
    assert(carry == 0);
}

// The products x_a x_b with a < b once each, in blocks of four rows a = i ..
// i + 3 against x from i + 4 on (through a copy of x whose limbs before that
// are zeroed as the blocks go, so that the sweep's padding reads zeros), the
// six products within each block and the rows past the last block one at a
// time; then each column doubled and the squares x_a^2 added. A column ends
// as the full product's column, below lx 10^16 < 2^64, and so does every
// partial sum before it.
LIMB_SWEEP void limbs_square(const uint32_t *x, int lx, uint32_t *p) {
    assert(lx >= 1 && lx <= max_limbs);
    uint64_t acc[2 * max_limbs + sweep_spill];
    std::memset(acc, 0, (size_t)(2 * lx + sweep_spill) * sizeof acc[0]);
    PaddedLimbs padded(x, lx);
    uint32_t *y = padded.limbs + 3;
    int i = 0;
    for (; i + 4 <= lx; i += 4) {
        y[i + 1] = y[i + 2] = y[i + 3] = 0;
        if (lx - i - 4 > 0) multiply_rows(acc + 2 * i + 4, y + i + 4, lx - i - 4, x + i, 4);
        for (int a = i; a < i + 3; a++)
            for (int b = a + 1; b < i + 4; b++) acc[a + b] += (uint64_t)x[a] * x[b];
    }
    for (; i < lx; i++)
        for (int b = i + 1; b < lx; b++) acc[i + b] += (uint64_t)x[i] * x[b];
    for (int k = 0; k < 2 * lx; k++) acc[k] *= 2;
    for (int a = 0; a < lx; a++) acc[2 * a] += (uint64_t)x[a] * x[a];
    [[maybe_unused]] const uint64_t carry = limbs_carry_columns(acc, 2 * lx, p);
    assert(carry == 0);
}

// Short product. The columns below k0 add up to
//   L = sum over i + j < k0 of x_i y_j 10^(8(i + j)) < m 10^16 10^(8 k0 - 8) beta / (beta - 1)
//     < (m + 1) 10^(8 (k0 + 1)),
// m = min(lx, ly) being the most products in a column. The high columns give
// H, and the product lies in [H, H + (m + 1) 10^(8 (k0 + 1))). When no number
// of that interval differs from H in the leading digits kept (no carry can
// reach them and the digit count stays), those digits are exact.
LIMB_SWEEP int limbs_multiply_leading(const uint32_t *x, int lx, const uint32_t *y, int ly, int k0, int total,
                                      int kept_after_first, int16_t *digits, int *leading_zeros) {
    assert(k0 >= 1 && lx >= 1 && ly >= 1 && lx <= max_limbs && ly <= max_limbs);
    if (lx > ly) {
        const uint32_t *t = x;
        x = y, y = t;
        int n = lx;
        lx = ly, ly = n;
    }
    const int lp = lx + ly;
    uint64_t acc[2 * max_limbs + sweep_spill];
    std::memset(acc, 0, (size_t)(lp + sweep_spill) * sizeof acc[0]);
    // Rows in blocks of four, each from the first column any of its rows
    // needs (k0 - i - 3); the few products this adds below column k0 are
    // not used, nor are those of the padding's real limbs y[j0 - 3 .. j0 - 1]
    // when j0 > 0, which land in columns k0 - 3 .. k0 - 1.
    const PaddedLimbs padded(y, ly);
    const uint32_t *yp = padded.get();
    for (int i = 0; i < lx; i += 4) {
        int rows = lx - i < 4 ? lx - i : 4;
        int j0 = k0 - i - (rows - 1);
        if (j0 < 0) j0 = 0;
        if (j0 < ly) multiply_rows(acc + i + j0, yp + j0, ly - j0, x + i, rows);
    }
    uint32_t h[2 * max_limbs];
    std::memset(h, 0, (size_t)k0 * sizeof h[0]);
    [[maybe_unused]] const uint64_t carry = limbs_carry_columns(acc + k0, lp - k0, h + k0);
    assert(carry == 0);
    int count = limbs_digit_count(h, lp);
    if (count == 0) return 0;
    int first = total - count;
    int keep = first + kept_after_first < total ? first + kept_after_first : total;
    int s = total - keep;  // digits below the kept ones
    int q = s / limb_digits, r = s % limb_digits;
    if (q <= k0 + 1) return 0;
    // Add (m + 2) at limb k0 + 1 (the extra one for h[k0]) and see whether a
    // carry leaves limb q - 1.
    uint64_t c = (uint64_t)lx + 2;
    for (int k = k0 + 1; k < q && c != 0; k++) c = (h[k] + c) / limb_base;
    uint32_t ten_r = 1;
    for (int i = 0; i < r; i++) ten_r *= 10;
    if ((h[q] % ten_r) + c >= ten_r) return 0;
    limbs_to_digit_range(h, lp, total, first, keep, digits);
    *leading_zeros = first;
    return 1;
}

// Four rows of the division's subtraction at once, so that each remainder
// limb is loaded and stored once for four products:
//   w[c] -= q0 v[c] + q1 v[c - 1] + q2 v[c - 2] + q3 v[c - 3]
// for 0 <= c < columns, reading v[-3 .. columns - 1]: row r is q_r v shifted
// r limbs up. Signed 64-bit limbs whose borrows are settled later.
__attribute__((always_inline)) inline static void multiply_subtract4(int64_t *__restrict w, const int32_t *__restrict v,
                                                                     const int32_t *__restrict q, int columns) {
    const int32_t q0 = q[0], q1 = q[1], q2 = q[2], q3 = q[3];
    for (int c = 0; c < columns; c++)
        w[c] -= (int64_t)q0 * v[c] + (int64_t)q1 * v[c - 1] + (int64_t)q2 * v[c - 2] + (int64_t)q3 * v[c - 3];
}

// floor(t / base) for |t| < 6 10^18: t + 6 10^18 is not negative and below
// 2^64, so one unsigned division by the constant (a multiplication and a
// shift) serves, and floor((t + k base) / base) - k = floor(t / base).
static int64_t floor_div_base(int64_t t) {
    constexpr uint64_t k = 60000000000;  // k base = 6 10^18
    return (int64_t)(((uint64_t)t + k * limb_base) / limb_base) - (int64_t)k;
}

// The carry a limb lies off [0, base) by, for limbs in (-base, 2 base).
inline static int64_t own_carry(int64_t x) { return (int64_t)(x >= (int64_t)limb_base) - (int64_t)(x < 0); }

// Carries limbs in[0 .. n) (each in (-base, 2 base), n >= 1) into out[] in
// [0, base), returning the carry out of the top, when that takes one pass
// that does not wait: every carry is -1, 0 or 1, a limb's own carry is
// known from the limb alone, and the carry arriving at limb i is limb i - 1's
// own carry unless that limb, its own carry taken off, is pushed out of
// [0, base) by the one it receives. So when no limb ends outside [0, base)
// with its neighbour's own carry added, those carries are the carrying
// pass's and out holds its limbs; otherwise the carrying pass runs.
template <typename Limb>
__attribute__((always_inline)) inline static int64_t carry_limbs(const int64_t *__restrict in, int n,
                                                                 Limb *__restrict out) {
    const int64_t b = (int64_t)limb_base;
    int64_t out_of_range = 0;
    out[0] = (Limb)(in[0] - own_carry(in[0]) * b);
    for (int i = 1; i < n; i++) {
        const int64_t x = in[i], below = in[i - 1];
        const int64_t t = x - (x >= b ? b : 0) + (x < 0 ? b : 0) + (below >= b ? 1 : 0) - (below < 0 ? 1 : 0);
        out_of_range |= (t < 0 ? 1 : 0) | (t >= b ? 1 : 0);
        out[i] = (Limb)t;
    }
    if (out_of_range == 0) return own_carry(in[n - 1]);
    int64_t carry = 0;
    for (int i = 0; i < n; i++) {
        const int64_t t = in[i] + carry;
        carry = own_carry(t);
        out[i] = (Limb)(t - carry * b);
    }
    return carry;
}

// Divisor of one limb: plain short division from the top, two limbs a step
// where the machine divides 128 by 64 bits (each step waits for the
// previous remainder, so fewer steps is what pays).
static void divide_by_limb(uint32_t *u, int lu, uint32_t v, uint32_t *q) {
    uint64_t r = 0;
    int i = lu - 1;
#if NUMBRA_X86_64_DIVIDE
    for (; i >= 1; i -= 2) {
        limbs_short_division_two_steps(&r, u[i], u[i - 1], v, &q[i], &q[i - 1]);
        u[i] = u[i - 1] = 0;
    }
#endif
    for (; i >= 0; i--) {
        q[i] = limbs_short_division_step(&r, u[i], v);
        u[i] = 0;
    }
    u[0] = (uint32_t)r;
}

// Schoolbook division with delayed borrows, four quotient limbs a step. The
// running remainder R = sum w_i B^i (B = 10^8) lives in signed 64-bit limbs
// w[] that only ever receive q x v subtractions; no borrow is propagated
// inside the loop. Quotient limb q_j (j from lu - lv down to 0) is estimated
// from the remainder's top four limbs over the divisor's top three; then
// q_j v B^j is subtracted and the top limb folded into the one below. At the
// end the remainder is settled and brought into [0, v) by at most one
// correction.
//
// Four limbs a step. The estimate of q_j reads only the limbs top = j + lv
// down to top - 3, so four successive estimates need only the seven limbs
// from the block's top down: those are copied into a small window, and each
// estimate subtracts its row from the window and folds the window's top,
// exactly as the full step does to those limbs. Then one four-row sweep
// subtracts the block's rows from all of w (while the next block's estimates
// run, from a window built without it), and the block's folds follow, top
// first. Integer additions in another order give the same limbs (no partial
// sum leaves 64 bits: it is bounded by the sum of its terms' magnitudes,
// which the bounds below keep under 2^63), so every estimate and every limb
// is that of a division one limb a step. Rows of the last block below
// position 0 get q = 0 and touch only zero limbs kept under w[0]. The sweep
// runs over whole groups of eight columns, so that its vector loop never
// ends in a scalar tail: the columns past lv + 2 meet only the zero limbs
// kept above v's top and subtract nothing. The sweep is compiled into this
// routine (which is built for the vector units as the sweeps are), so that
// its four pieces interleave with the estimates without a call each.
//
// Why the remainder stays near zero. Let V = sum v_i B^i (lv >= 2 limbs,
// v_{lv-1} >= 1), t_j = R / (V B^j) the true quotient at step j, and
// eps = 3e-5 the estimate's error (below). Before the first step
// 0 <= R = u < B^lu <= V B^(j+1), as V >= B^(lv-1), so 0 <= t_j < B. The
// estimate q_j is the nearest integer to a value c within eps of t_j, so
// |t_j - q_j| <= 1/2 + eps and the new remainder R - q_j V B^j =
// (t_j - q_j) V B^j lies within (1/2 + eps) V B^j of zero. So at every later
// step |t_j| <= (1/2 + eps) B, and always -B/2 - 3001 < c < B + 1 and
// -B/2 - 3001 < q_j <= B.
//  - Limb sizes. A limb below top gets one product per row that covers it,
//    at most lv in all, each below B (B - 1) in magnitude (the four-row
//    sweep's sum of four included); so |w_i| < B + lv B^2 < M = 2.8e18 for
//    lv <= max_limbs = 272. After the fold the new top limb is below
//    (1 + eps) B + M / (B - 1) < 3e10 in magnitude (the remainder is below
//    (1 + eps) V B^j < (1 + eps) B^top, the limbs under the top one sum to
//    less than M B^(top-1) / (B - 1)), and it gets no more products. So the
//    fold's sum, and a = w_top B + w_{top-1} below, stay under
//    3e18 + M < 2^63.
//  - The estimate's inputs. N = a B^2 + w_{top-2} B + w_{top-3} (w_i = 0 for
//    i < 0) and R = (N + d1) B^(top-3), the limbs below giving
//    |d1| < M / (B - 1) < 2.8e10. D = v_{lv-1} B^2 + v_{lv-2} B + v_{lv-3}
//    (v_{-1} = 0) gives V = (D + d2) B^(lv-3), 0 <= d2 < 1, and D >= B^2.
//    So t_j = (N + d1) / (D + d2) and N / D - t_j = (t_j d2 - d1) / D, at
//    most (1.01e8 + 2.8e10) / 1e16 < 2.9e-6 in magnitude.
//  - Rounding (u = 2^-53). a is exact in 64 bits; N is formed in double
//    from X = a B^2, Y = w_{top-2} B and Z = w_{top-3}, each through at most
//    four roundings: an error below 4.01 u (|X| + |Y| + |Z|)
//    <= 4.01 u (|N| + 2 M (B + 1)), as |X| <= |N| + |Y| + |Z|. D takes four
//    roundings, its reciprocal one and the product with N one more: the
//    computed c is (N + that error) (1 + phi) / D, |phi| < 6.01 u. With
//    |N| / D < 1.01e8 and D >= 1e16,
//    |c - N / D| < 10.1 u 1.01e8 + 8.1 u 2.8e18 1e8 / 1e16 < 2.6e-5.
// So c lies within eps = 3e-5 of t_j. The nearest integer is found by adding
// 1.5 x 2^52: for |c| < 2^51 the sum's last bit has the weight 1, so the sum
// is round(c) + 1.5 x 2^52 exactly and its bit pattern exceeds that of
// 1.5 x 2^52 by round(c); no conversion call, no floor.
// After step 0 the remainder lies within (1/2 + eps) V of zero: one addition
// of V when it is negative brings it into [0, V) and q_0 into place; the
// quotient limbs, each in (-B/2 - 3001, B], then settle to
// floor(u / V) < B^(lu-lv+1).
LIMB_SWEEP void limbs_divide(uint32_t *u, int lu, const uint32_t *v, int lv, uint32_t *q) {
    assert(lv >= 1 && lu >= lv && v[lv - 1] != 0);
    assert(lv <= max_limbs && lu <= 2 * max_limbs);
    if (lv == 1) {
        divide_by_limb(u, lu, v[0], q);
        return;
    }
    constexpr int below = 10;  // zero limbs kept under w[0] and under v[0]
    int64_t w_limbs[below + 2 * max_limbs + 8];
    int32_t v_limbs[below + max_limbs + 11];
    int64_t qs[2 * max_limbs];
    int64_t *const w = w_limbs + below;
    int32_t *const vs = v_limbs + below;
    std::memset(w_limbs, 0, below * sizeof w_limbs[0]);
    for (int i = 0; i < lu; i++) w[i] = u[i];
    for (int i = lu; i < lu + 8; i++) w[i] = 0;  // reached by the sweep's last group of columns
    std::memset(v_limbs, 0, below * sizeof v_limbs[0]);
    for (int i = 0; i < lv; i++) vs[i] = (int32_t)v[i];
    for (int i = lv; i < lv + 11; i++) vs[i] = 0;
    const double beta = (double)limb_base, beta2 = beta * beta;
    const double inverse = 1.0 / (((double)vs[lv - 1] * beta + (double)vs[lv - 2]) * beta + (double)vs[lv - 3]);
    constexpr double round_bias = 6755399441055744.0;  // 1.5 x 2^52
    const int64_t bias_bits = std::bit_cast<int64_t>(round_bias);
    const int groups = (lv + 3 + 7) / 8, columns = 8 * groups;  // lv + 3 columns, rounded up
    auto fold = [&](int j) {  // the folds of the block whose top row is at j, top first
        for (int r = 0; r < 4 && j - r >= 0; r++) {
            const int top = j - r + lv;
            w[top - 1] += w[top] * (int64_t)limb_base;
            w[top] = 0;
        }
    };
    // The block at j: rows j, j - 1, j - 2, j - 3. win[k] is the limb at
    // position j + lv - 6 + k with the rows of every block above applied, the
    // estimate of row r reading win[6 - r] down to win[3 - r]. The sweep of
    // the block above (`pending`, top row at pending_j) runs in four pieces,
    // its highest columns first, between this block's estimates, which need
    // nothing from it: the window has those rows already.
    int32_t rows[4], pending[4] = {};  // q of the rows, the lowest position first
    int pending_j = -1;
    int j = lu - lv;
    int64_t win[7];
    for (int k = 0; k < 7; k++) win[k] = w[j + lv - 6 + k];
    for (;;) {
#pragma GCC unroll 4
        for (int r = 0; r < 4; r++) {
            if (j - r >= 0) {
                const int t = 6 - r;
                const int64_t a = win[t] * (int64_t)limb_base + win[t - 1];
                const double c = ((double)a * beta2 + ((double)win[t - 2] * beta + (double)win[t - 3])) * inverse;
                assert(c > -0.5 * beta - 3001.0 && c < beta + 1.0);
                const int32_t qj = (int32_t)(std::bit_cast<int64_t>(c + round_bias) - bias_bits);
                rows[3 - r] = qj;
                qs[j - r] = qj;
                // The row in the window: position j + lv - 6 + k gets v's limb
                // lv - 6 + r + k (zero below v[0]); then the fold.
#pragma GCC unroll 6
                for (int k = 0; k < t - 1; k++) win[k] -= (int64_t)qj * vs[lv - 6 + r + k];
                win[t - 1] = a - (int64_t)qj * vs[lv - 1];
            } else {
                rows[3 - r] = 0;
            }
            if (pending_j >= 0) {
                const int c0 = 8 * (groups - (r + 1) * groups / 4), c1 = 8 * (groups - r * groups / 4);
                multiply_subtract4(w + pending_j - 3 + c0, vs + c0, pending, c1 - c0);
            }
        }
        if (pending_j >= 0) fold(pending_j);
        std::memcpy(pending, rows, sizeof rows);
        pending_j = j;
        j -= 4;
        if (j < 0) break;
        // The next window: its top three limbs are this one's bottom three;
        // the four below come from w, which now holds every block above this
        // one, less this block's rows (v's limbs lv - 10 + k + r).
        win[4] = win[0], win[5] = win[1], win[6] = win[2];
        for (int k = 0; k < 4; k++) {
            int64_t x = w[j + lv - 6 + k];
            for (int r = 0; r < 4; r++) x -= (int64_t)pending[3 - r] * vs[lv - 10 + k + r];
            win[k] = x;
        }
    }
    multiply_subtract4(w + pending_j - 3, vs, pending, columns);
    fold(pending_j);
    // Settle the remainder's borrows; c is the part above its lv limbs. The
    // same integer as carrying limb by limb from the bottom, in passes that
    // do not wait on each other's limbs: twice each limb's own floor
    // quotient by the base is moved to the limb above (the first pass leaves
    // limbs in [0, base) plus carries below 2^63 / 10^8 < 10^11 in size, the
    // second carries of at most 1000), and then one carrying pass whose
    // carry is -1, 0 or 1 (each limb lies in (-1001, base + 1000) before it).
    // Limbs are below 3 10^18 + M < 6 10^18 in size (above), as floor_div_base
    // needs.
    int64_t c = 0;
    for (int pass = 0; pass < 2; pass++) {
        int64_t below_carry = 0;
        for (int i = 0; i < lv; i++) {
            const int64_t h = floor_div_base(w[i]);
            w[i] = w[i] - h * (int64_t)limb_base + below_carry;
            below_carry = h;
        }
        c += below_carry;
    }
    {
        int64_t settled[max_limbs];
        c += carry_limbs(w, lv, settled);
        std::memcpy(w, settled, (size_t)lv * sizeof w[0]);
    }
    auto add_v = [&](int sign) {  // remainder += sign x v, with its carries (-1, 0 or 1)
        int64_t carry = 0;
        for (int i = 0; i < lv; i++) {
            int64_t t = w[i] + sign * (int64_t)v[i] + carry;
            carry = (int64_t)(t >= (int64_t)limb_base) - (int64_t)(t < 0);
            w[i] = t - carry * (int64_t)limb_base;
        }
        c += carry;
    };
    auto at_least_v = [&]() {
        if (c != 0) return c > 0;
        for (int i = lv - 1; i >= 0; i--)
            if (w[i] != (int64_t)v[i]) return w[i] > (int64_t)v[i];
        return true;
    };
    // One correction at most, an addition, as shown above.
    [[maybe_unused]] int corrections = 0;
    while (c < 0) {
        add_v(1);
        qs[0]--;
        corrections++;
    }
    while (at_least_v()) {
        add_v(-1);
        qs[0]++;
        corrections++;
    }
    assert(c == 0 && corrections <= 1);
    // The quotient limbs, each off by the estimates' errors, settled likewise:
    // each estimate lies in (-base / 2 - 3002, base + 2), so every carry is
    // -1, 0 or 1.
    [[maybe_unused]] const int64_t carry = carry_limbs(qs, lu - lv + 1, q);
    assert(carry == 0);
    for (int i = 0; i < lu; i++) u[i] = i < lv ? (uint32_t)w[i] : 0;
}
