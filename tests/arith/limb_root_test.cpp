// The integer square root with remainder on limbs: s and r must satisfy
// a = s^2 + r with 0 <= r <= 2 s, which pins s to floor(sqrt(a)); checked
// with the exact product kernel over every length up to the longest
// argument and shapes that stress the correction step: squares, squares
// less one (r = 2 s), a top limb of 1, runs of the largest limb. The same
// arguments with the remainder asked for in its leading limbs only: the same
// root, and a remainder above the true one by less than the bound it gives.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "arith/limb_root.h"
#include "arith/limbs.h"

namespace {

using Limbs = std::vector<uint32_t>;

int leading_remainders = 0, exact_remainders = 0;  // how the remainder came, asked for its leading limbs

Limbs trimmed(Limbs x) {
    while (!x.empty() && x.back() == 0) x.pop_back();
    return x;
}

Limbs product(const Limbs &x, const Limbs &y) {
    if (x.empty() || y.empty()) return {};
    Limbs p(x.size() + y.size());
    limbs_multiply(x.data(), (int)x.size(), y.data(), (int)y.size(), p.data());
    return trimmed(p);
}

Limbs sum(const Limbs &x, const Limbs &y) {
    Limbs s(std::max(x.size(), y.size()) + 1, 0);
    uint32_t carry = 0;
    for (size_t i = 0; i < s.size(); i++) {
        uint32_t v = (i < x.size() ? x[i] : 0) + (i < y.size() ? y[i] : 0) + carry;
        carry = v >= limb_base;
        s[i] = carry ? v - limb_base : v;
    }
    return trimmed(s);
}

// a - 1 for a >= 1.
Limbs less_one(Limbs a) {
    for (uint32_t &l : a) {
        if (l > 0) {
            l--;
            break;
        }
        l = limb_base - 1;
    }
    return trimmed(a);
}

bool less_or_equal(const Limbs &x, const Limbs &y) {
    if (x.size() != y.size()) return x.size() < y.size();
    for (size_t i = x.size(); i-- > 0;)
        if (x[i] != y[i]) return x[i] < y[i];
    return true;
}

void check_root(const Limbs &a, const char *shape) {
    ASSERT_FALSE(a.empty());
    ASSERT_NE(a.back(), 0u);
    Limbs s(limb_root_length((int)a.size())), r(limb_root_length((int)a.size()));
    int ls = 0, lr = 0;
    limbs_sqrt_rem(a.data(), (int)a.size(), s.data(), &ls, r.data(), &lr);
    s.resize((size_t)ls);
    r.resize((size_t)lr);
    ASSERT_EQ(trimmed(s), s) << shape;
    ASSERT_EQ(trimmed(r), r) << shape;
    EXPECT_EQ(sum(product(s, s), r), a) << shape << ", " << a.size() << " limbs: a = s^2 + r fails";
    EXPECT_TRUE(less_or_equal(r, sum(s, s))) << shape << ", " << a.size() << " limbs: r > 2 s";

    Limbs s2(s.size() + 2), r2(r.size() + 2);
    int ls2 = 0, lr2 = 0, unknown = -1;
    limbs_sqrt_rem(a.data(), (int)a.size(), s2.data(), &ls2, r2.data(), &lr2, &unknown);
    s2.resize((size_t)ls2);
    r2.resize((size_t)lr2);
    EXPECT_EQ(s2, s) << shape << ", " << a.size() << " limbs: the root with the leading remainder";
    ASSERT_GE(unknown, 0) << shape;
    Limbs spread((size_t)unknown + 1, 0);
    spread.back() = 1;  // base^unknown
    EXPECT_TRUE(less_or_equal(r, r2)) << shape << ", " << a.size() << " limbs: leading remainder below the true one";
    EXPECT_FALSE(less_or_equal(sum(r, spread), r2))
        << shape << ", " << a.size() << " limbs: leading remainder past its bound " << unknown;
    (unknown > 0 ? leading_remainders : exact_remainders)++;
}

TEST(LimbRoot, RootAndRemainderPinTheIntegerRoot) {
    std::mt19937 rng(2718);
    auto random_limbs = [&](int n) {
        Limbs x((size_t)n);
        for (uint32_t &l : x) l = rng() % limb_base;
        if (x.back() == 0) x.back() = 1 + rng() % (limb_base - 1);
        return x;
    };
    for (int n = 1; n <= 2 * max_limbs; n++) {
        check_root(random_limbs(n), "random");
        Limbs top_one = random_limbs(n);
        top_one.back() = 1;
        check_root(top_one, "top limb 1");
        check_root(Limbs((size_t)n, limb_base - 1), "all nines");
        if (n <= max_limbs) {
            const Limbs k = random_limbs((n + 1) / 2);
            const Limbs square = product(k, k);
            if (square.size() <= 2 * (size_t)max_limbs) {
                check_root(square, "square");
                check_root(less_one(square), "square less one");
                // (k + 1)^2 - 1 = k^2 + 2 k: the largest remainder.
                check_root(sum(square, sum(k, k)), "square plus 2 k");
            }
        }
    }
    for (uint32_t small : {1u, 2u, 3u, 4u, 8u, 9u, 15u, 16u, 99999999u}) check_root(Limbs{small}, "one limb");
    check_root(Limbs{0, 1}, "10^8");
    check_root(Limbs{99999999, 99999999, 99999999, 99999999, 1}, "10^32 + a bit");
    // Both ways of the last step were taken: the leading columns of the
    // square alone, and the whole square where they left the sign open (the
    // squares, whose remainder is zero).
    EXPECT_GT(leading_remainders, 300);
    EXPECT_GT(exact_remainders, 300);
}

}  // namespace
