#include "arith/nines_factor.h"

#include <cassert>

#include "arith/limbs.h"
#include "arith/number.h"
#include "arith/precision.h"

namespace {

constexpr uint32_t ten_to(int k) {
    uint32_t p = 1;
    for (int i = 0; i < k; i++) p *= 10;
    return p;
}

// The digits 0 ... w - 1 of the register as an integer N of w digits, in
// limbs x (least significant first), and the steps on it. The subtraction
// of the digit words shifted k places right, position by position with the
// borrows passed left and the last one taken from word k - 1, is N - floor(N
// / 10^k) exactly whenever word k - 1 can pay that borrow; the test before
// each step (the mantissa at least 1 + 2 x 10^-k, with its first k - 1
// words 1 0 ... 0) makes it so: word k - 1 is at least 1, or it is 0 and
// word k at least 2, so that no borrow leaves word k.
template <int K>
struct Window {
    static constexpr uint32_t low = ten_to(K), high = ten_to(limb_digits - K);
    uint32_t x[max_limbs + 2];
    int n;  // limbs of a w-digit integer
    int w;

    // Digit word j (0 = most significant) of the w-digit integer.
    int16_t digit(int j) const {
        int weight = w - 1 - j;
        return (int16_t)(x[weight / limb_digits] / ten_to(weight % limb_digits) % 10);
    }

    // N = N - floor(N / 10^K).
    void step() {
        int64_t borrow = 0;
        for (int i = 0; i < n; i++) {
            uint32_t next = i + 1 < n ? x[i + 1] : 0;
            int64_t shifted = x[i] / low + (int64_t)(next % low) * high;
            int64_t d = (int64_t)x[i] - shifted - borrow;
            borrow = d < 0;
            x[i] = (uint32_t)(d + (borrow ? limb_base : 0));
        }
        assert(borrow == 0);
    }

    // N = N 10^K + the K digit words from position w on: the window grows by K words.
    void widen(const int16_t *digits) {
        uint32_t carry = 0;
        for (int i = 0; i < n; i++) {
            uint32_t v = x[i];
            x[i] = (v % high) * low + carry;
            carry = v / high;
        }
        const int old = n;
        w += K;
        n = (w + limb_digits - 1) / limb_digits;
        if (n > old) x[old] = carry;
        assert(n > old || carry == 0);
        uint32_t added = 0;
        for (int j = 0; j < K; j++) added = added * 10 + (uint32_t)digits[w - K + j];
        x[0] += added;
    }
};

// The steps on a window of c + K words, widened by K words after each step
// that lets the count grow: the words so taken in are those the next step
// would read, and after the last step they are written back as they stood.
template <int K>
int times_nines(bool (*more)(const int16_t *digits, int k)) {
    if (!more(W0.digits, K)) return 0;
    int c = W0.count;
    Window<K> win;
    win.w = c + K;
    win.n = limbs_from_digits(W0.digits, win.w, win.x);
    int16_t leading[K + 1];
    int steps = 0;
    do {
        win.step();
        steps++;
        if (c < work_digits) {
            c += K;
            win.widen(W0.digits);
        }
        for (int j = 0; j <= K; j++) leading[j] = win.digit(j);
    } while (more(leading, K));
    limbs_to_digits(win.x, win.n, W0.digits, win.w);
    W0.count = (int16_t)c;
    return steps;
}

}  // namespace

int work_times_nines_while(int k, bool (*more)(const int16_t *digits, int k)) {
    static int (*const by_k[6])(bool (*)(const int16_t *, int)) = {
        nullptr, times_nines<1>, times_nines<2>, times_nines<3>, times_nines<4>, times_nines<5>,
    };
    assert(k >= 1 && k <= 5);
    return by_k[k](more);
}
