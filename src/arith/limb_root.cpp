#include "arith/limb_root.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "arith/simd.h"

namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr int buffer_limbs = 2 * max_limbs + 8;

// floor(sqrt(n)) for n < 10^32: the double's root is within a few units.
uint64_t root_of_small(Wide n) {
    uint64_t s = (uint64_t)std::sqrt((double)n);
    while (s > 0 && (Wide)s * s > n) s--;
    while ((Wide)(s + 1) * (s + 1) <= n) s++;
    return s;
}

// The columns of x^2 from k0 up, carried to limbs: p[k0 .. 2 lx) (the limbs
// below k0 zero) is the integer H of the products x_i x_j with i + j >= k0.
// A column holds at most lx products below 10^16, under 2^64.
constexpr int short_square_columns = 8;
void leading_square(const uint32_t *x, int lx, int k0, uint32_t *p) {
    assert(k0 >= 0 && k0 < 2 * lx);
    uint64_t acc[2 * max_limbs];
    std::memset(acc + k0, 0, (size_t)(2 * lx - k0) * sizeof acc[0]);
    for (int i = 0; i < lx; i++)
        for (int j = std::max(0, k0 - i); j < lx; j++) acc[i + j] += (uint64_t)x[i] * x[j];
    std::memset(p, 0, (size_t)k0 * sizeof p[0]);
    [[maybe_unused]] const uint64_t carry = limbs_carry_columns(acc + k0, 2 * lx - k0, p + k0);
    assert(carry == 0);
}

}  // namespace

// The root grows from the top limbs down. Let N be the integer of the top 2k
// limbs, s = floor(sqrt(N)) (k limbs) and r = N - s^2, so 0 <= r <= 2 s; the
// next 2m limbs a1 (the higher m) and a0 make N' = N B^2 + a1 B + a0 with
// B = base^m. Let S = floor(sqrt(N')) = s B + t and take
//   q = floor((r B + a1) / (2 s)),   u = r B + a1 - 2 s q,
//   s' = s B + q,                    r' = N' - s'^2 = u B + a0 - q^2.
// q is never below t: N' - S^2 = r B^2 + a1 B + a0 - 2 s t B - t^2 >= 0 gives
// 2 s t B <= r B^2 + a1 B + a0 < (r B + a1 + 1) B, so 2 s t <= r B + a1.
// Nor is s' more than one above S: s'^2 = N - r + ... <= N' - a0 + q^2 <=
// N' + q^2 < (S + 1)^2 + q^2, so if s' = S + 1 + d then 2 d (S + 1) < q^2.
// Since r <= 2 s, q <= (2 s B + B - 1) / (2 s) < B + B / (2 s), so q <= B,
// and the top limbs are not both zero, so s >= base^(k-1) and S >= s B: then
// d < B^2 / (2 base^(k-1) B) = base^(m-k+1) / 2 <= 1/2 for m <= k - 1, that
// is d = 0. So s' is S or S + 1, and S + 1 shows as r' < 0, mended by
// r' + 2 s' - 1 and s' - 1. The root thus grows by up to k - 1 limbs a step
// (... -> 35 -> 69 -> 136 limbs), each step one division of about k + m by
// k limbs and one square of m limbs.
LIMB_SWEEP void limbs_sqrt_rem(const uint32_t *a, int la, uint32_t *s, int *ls, uint32_t *r, int *lr,
                               int *unknown_below) {
    assert(la >= 1 && la <= 2 * max_limbs && a[la - 1] != 0);
    const int L = (la + 1) / 2;  // limbs of the root
    uint32_t A[2 * max_limbs + 2];
    std::memcpy(A, a, (size_t)la * sizeof A[0]);
    if (la < 2 * L) A[la] = 0;

    uint32_t S[buffer_limbs], R[buffer_limbs];
    std::memset(S, 0, 4 * sizeof S[0]);
    std::memset(R, 0, 4 * sizeof R[0]);
    int k, sl, rl;
    if (unknown_below != nullptr) *unknown_below = 0;
    if (L == 1) {
        const uint64_t n = (uint64_t)A[1] * limb_base + A[0];
        const uint64_t root = root_of_small(n);
        const uint64_t rest = n - root * root;
        S[0] = (uint32_t)root;
        R[0] = (uint32_t)(rest % limb_base);
        R[1] = (uint32_t)(rest / limb_base);
        k = 1;
    } else {
        Wide n = 0;
        for (int i = 2 * L - 1; i >= 2 * L - 4; i--) n = n * limb_base + A[i];
        const uint64_t root = root_of_small(n);
        const uint64_t rest = (uint64_t)(n - (Wide)root * root);
        S[0] = (uint32_t)(root % limb_base);
        S[1] = (uint32_t)(root / limb_base);
        R[0] = (uint32_t)(rest % limb_base);
        R[1] = (uint32_t)(rest / limb_base % limb_base);
        R[2] = (uint32_t)(rest / limb_base / limb_base);
        k = 2;
    }
    sl = limbs_trimmed(S, k);
    rl = limbs_trimmed(R, 3);

    // The lengths the root passes through, planned from the full one down so
    // that each step adds as many limbs as it may (L <= 2 k - 1 after k)
    // and no short last step remains.
    int lengths[24], steps = 0;
    for (int l = L; l > k; l = (l + 2) / 2) lengths[steps++] = l;
    while (steps > 0) {
        const int m = lengths[--steps] - k;
        assert(m >= 1 && m <= k - 1);
        const int top = 2 * (L - k);  // A[top ..] is taken
        const uint32_t *a1 = A + top - m, *a0 = A + top - 2 * m;
        // D = r B + a1; V = 2 s.
        uint32_t D[buffer_limbs], V[buffer_limbs], Q[buffer_limbs];
        std::memcpy(D, a1, (size_t)m * sizeof D[0]);
        std::memcpy(D + m, R, (size_t)rl * sizeof D[0]);
        int ld = limbs_trimmed(D, m + rl);
        V[sl] = limbs_add(S, S, sl, V);
        const int lv = limbs_trimmed(V, sl + 1);
        int lq = 0, lu = ld;
        if (ld >= lv) {
            limbs_divide(D, ld, V, lv, Q);
            lq = limbs_trimmed(Q, ld - lv + 1);
            lu = limbs_trimmed(D, lv);
        }
        assert(lq <= m + 1);
        // s' = s B + q: q's limbs below m, s above, q's limb m (if any) added.
        uint32_t Sn[buffer_limbs];
        const int lsn_room = m + sl + 1;
        const int low = std::min(lq, m);
        std::memcpy(Sn, Q, (size_t)low * sizeof Sn[0]);
        std::memset(Sn + low, 0, (size_t)(m - low) * sizeof Sn[0]);
        std::memcpy(Sn + m, S, (size_t)sl * sizeof Sn[0]);
        Sn[m + sl] = 0;
        if (lq > m) (void)limbs_add_in_place(Sn + m, sl + 1, Q + m, lq - m);
        int lsn = limbs_trimmed(Sn, lsn_room);
        // r' = u B + a0 - q^2, room for adding 2 s'.
        uint32_t Rn[buffer_limbs];
        const int room = std::max(m + lu, lsn) + 2;
        std::memset(Rn, 0, (size_t)room * sizeof Rn[0]);
        std::memcpy(Rn, a0, (size_t)m * sizeof Rn[0]);
        std::memcpy(Rn + m, D, (size_t)lu * sizeof Rn[0]);
        uint32_t Q2[buffer_limbs];
        int lq2 = 0;
        auto difference = [&]() {  // R = Rn - Q2, for Rn >= Q2
            const uint32_t borrow = limbs_subtract(Rn, Q2, lq2, R);
            std::memcpy(R + lq2, Rn + lq2, (size_t)(room - lq2) * sizeof R[0]);
            if (borrow) limbs_subtract_in_place(R + lq2, room - lq2, &borrow, 1);
        };
        bool decided = false, negative = false;
        if (steps == 0 && unknown_below != nullptr && lq >= 16) {
            // The last step, and the caller can do with a remainder known
            // only in its leading limbs. H, the columns of q^2 from k0 up,
            // stands for q^2 = H + L with 0 <= L < lq base^(k0+1) <=
            // base^(k0+2) (each of the columns below k0 holds at most lq
            // products below base^2, and they add up to less than lq base^2
            // base^(k0-1) base / (base - 1)). Rn < H makes r' negative for
            // certain, Rn - H >= base^(k0+2) not negative; otherwise the
            // whole square decides. The remainder left is then Rn - H (after
            // the correction, if any), L above the true one.
            const int k0 = 2 * lq - short_square_columns;
            leading_square(Q, lq, k0, Q2);
            lq2 = limbs_trimmed(Q2, 2 * lq);
            negative = limbs_compare(Rn, room, Q2, lq2) < 0;
            if (!negative) difference();
            decided = negative || limbs_trimmed(R, room) > k0 + 2;
            if (decided) *unknown_below = k0 + 2;
        }
        if (!decided) {
            if (lq > 0) {
                limbs_square(Q, lq, Q2);
                lq2 = limbs_trimmed(Q2, 2 * lq);
            }
            negative = limbs_compare(Rn, room, Q2, lq2) < 0;
        }
        if (negative) {
            // s' is one above the root.
            (void)limbs_add_in_place(Rn, room, Sn, lsn);
            (void)limbs_add_in_place(Rn, room, Sn, lsn);
            const uint32_t one = 1;
            limbs_subtract_in_place(Rn, room, &one, 1);
            limbs_subtract_in_place(Sn, lsn, &one, 1);
            lsn = limbs_trimmed(Sn, lsn);
        }
        // r' = Rn - q^2 (no longer negative), into R, unless already there.
        if (negative || !decided) difference();
        std::memcpy(S, Sn, (size_t)lsn * sizeof S[0]);
        sl = lsn;
        rl = limbs_trimmed(R, room);
        k += m;
    }
    std::memcpy(s, S, (size_t)sl * sizeof s[0]);
    std::memcpy(r, R, (size_t)rl * sizeof r[0]);
    *ls = sl;
    *lr = rl;
}
