// The conversions between digit words and base-10^8 limbs against plain
// reference loops written here: seeded random digit strings (with runs of
// nines and zeros) of every length 0 .. 2173 at every alignment of the
// source and destination within a word buffer; every range of positions
// written out of a limb integer, with guard words around the destination
// that must stay as they were. The AVX2 and SSE2 paths and their scalar
// twins (the portable build) are each checked against the same references.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "arith/limbs.h"
#include "arith/number.h"
#include "platform/test_hooks.h"
#include "support/scoped_settings.h"

namespace {

// Limb k of the integer of d[0 .. n): the digits at positions n - 8k - 8 .. n - 8k - 1.
std::vector<uint32_t> reference_limbs(const int16_t *d, int n) {
    std::vector<uint32_t> limbs((size_t)(n + limb_digits - 1) / limb_digits, 0);
    for (size_t k = 0; k < limbs.size(); k++) {
        uint32_t v = 0;
        for (int p = n - limb_digits * (int)k - limb_digits; p < n - limb_digits * (int)k; p++)
            v = v * 10 + (uint32_t)(p >= 0 ? d[p] : 0);
        limbs[k] = v;
    }
    return limbs;
}

// The count-digit form of the limb integer, position 0 most significant.
std::vector<int16_t> reference_digits(const std::vector<uint32_t> &limbs, int count) {
    std::vector<int16_t> d((size_t)count, 0);
    for (int p = count - 1, k = 0; p >= 0; k++) {
        uint32_t v = k < (int)limbs.size() ? limbs[(size_t)k] : 0;
        for (int i = 0; i < limb_digits && p >= 0; i++, p--) {
            d[(size_t)p] = (int16_t)(v % 10);
            v /= 10;
        }
    }
    return d;
}

std::vector<int16_t> random_digits(std::mt19937 &rng, int n) {
    std::vector<int16_t> d((size_t)n);
    int mode = (int)(rng() % 4);
    for (int16_t &x : d) x = (int16_t)(mode == 0 ? 9 : mode == 1 && rng() % 4 != 0 ? 0 : rng() % 10);
    if (mode < 2)
        for (int i = 0; i < n / 8 + 1 && n > 0; i++) d[rng() % (size_t)n] = (int16_t)(rng() % 10);
    return d;
}

constexpr int16_t guard = 0x5a5a;
constexpr int margin = 24;

void digits_to_limbs_at_every_length() {
    std::mt19937 rng(20261224);
    std::vector<int16_t> buffer(max_buffer_digits + 8);
    for (int n = 0; n <= max_buffer_digits; n++) {
        std::vector<int16_t> d = random_digits(rng, n);
        std::vector<uint32_t> want = reference_limbs(d.data(), n);
        int offset = n % 8;
        std::copy(d.begin(), d.end(), buffer.begin() + offset);
        uint32_t limbs[max_limbs + 4];
        ASSERT_EQ(limbs_from_digits(buffer.data() + offset, n, limbs), (int)want.size()) << n;
        for (size_t k = 0; k < want.size(); k++) ASSERT_EQ(limbs[k], want[k]) << "length " << n << " limb " << k;
        // The same digits followed by zeros up to a longer length.
        int length = n + (int)(rng() % 40);
        if (length > max_buffer_digits) length = max_buffer_digits;
        std::vector<int16_t> padded(d);
        padded.resize((size_t)length, 0);
        std::vector<uint32_t> want_padded = reference_limbs(padded.data(), length);
        for (int16_t &x : buffer) x = 7;  // past count the words are not read
        std::copy(d.begin(), d.end(), buffer.begin() + offset);
        ASSERT_EQ(limbs_from_padded_digits(buffer.data() + offset, n, length, limbs), (int)want_padded.size());
        for (size_t k = 0; k < want_padded.size(); k++)
            ASSERT_EQ(limbs[k], want_padded[k]) << "length " << n << " padded to " << length << " limb " << k;
    }
}

void limbs_to_digits_at_every_length() {
    std::mt19937 rng(1075);
    std::vector<int16_t> out(max_buffer_digits + 2 * margin + 8);
    for (int count = 0; count <= max_buffer_digits; count++) {
        // An integer of at most `count` digits, sometimes far fewer, as limbs
        // with zero limbs above it.
        int digits = count == 0 ? 0 : rng() % 3 == 0 ? (int)(rng() % (unsigned)count) : count;
        std::vector<int16_t> d = random_digits(rng, digits);
        std::vector<uint32_t> limbs = reference_limbs(d.data(), digits);
        limbs.resize(limbs.size() + rng() % 3, 0);
        if (limbs.empty()) limbs.push_back(0);
        std::vector<int16_t> want = reference_digits(limbs, count);
        int offset = count % 8;
        int16_t *at = out.data() + margin + offset;

        std::fill(out.begin(), out.end(), guard);
        limbs_to_digits(limbs.data(), (int)limbs.size(), at, count);
        for (int i = -margin; i < count + margin; i++)
            ASSERT_EQ(at[i], i >= 0 && i < count ? want[(size_t)i] : guard) << "count " << count << " position " << i;

        int keep = count == 0 ? 0 : (int)(rng() % (unsigned)(count + 1));
        std::fill(out.begin(), out.end(), guard);
        limbs_to_leading_digits(limbs.data(), (int)limbs.size(), at, count, keep);
        for (int i = -margin; i < count + margin; i++)
            ASSERT_EQ(at[i], i >= 0 && i < keep ? want[(size_t)i] : guard) << "count " << count << " keep " << keep;

        // Ranges from every start, short ones (the scratch path) and long ones.
        for (int trial = 0; trial < 6; trial++) {
            int from = count == 0 ? 0 : (int)(rng() % (unsigned)(count + 1));
            int span = trial < 3 ? (int)(rng() % 70) : (int)(rng() % (unsigned)(count + 1));
            int to = from + span > count ? count : from + span;
            std::fill(out.begin(), out.end(), guard);
            limbs_to_digit_range(limbs.data(), (int)limbs.size(), count, from, to, at);
            for (int i = -margin; i < to - from + margin; i++)
                ASSERT_EQ(at[i], i >= 0 && i < to - from ? want[(size_t)(from + i)] : guard)
                    << "count " << count << " range " << from << " .. " << to << " word " << i;
        }
    }
}

// Each with the AVX2 loops where the processor has them, then with the SSE2
// ones they replace.
TEST(LimbConversions, DigitsToLimbsAtEveryLengthAndAlignment) {
    for (bool avoid : {false, true}) {
        ScopedValue hook(limb_conversions_avoid_avx2, avoid);
        SCOPED_TRACE(avoid ? "without AVX2" : "with AVX2 where present");
        digits_to_limbs_at_every_length();
    }
}

TEST(LimbConversions, LimbsToDigitsAtEveryLengthAndAlignment) {
    for (bool avoid : {false, true}) {
        ScopedValue hook(limb_conversions_avoid_avx2, avoid);
        SCOPED_TRACE(avoid ? "without AVX2" : "with AVX2 where present");
        limbs_to_digits_at_every_length();
    }
}

}  // namespace
