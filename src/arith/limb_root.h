// The exact integer square root with its remainder, on base-10^8 limbs: the
// square root builds its full-length result from it instead of from Newton
// steps on the digit words.
#pragma once
#include <cstdint>

#include "arith/limbs.h"

// Limbs a root and its remainder may need for an argument of la limbs.
constexpr int limb_root_length(int la) { return (la + 1) / 2 + 2; }

// s = floor(sqrt(a)) and r = a - s^2 (0 <= r <= 2 s) for the integer of
// a[0 .. la), least significant limb first, a[la - 1] non-zero and
// 1 <= la <= 2 max_limbs. s and r need limb_root_length(la) limbs each; their
// lengths without leading zero limbs go to *ls (at least 1) and *lr (0 for a
// zero remainder). With unknown_below given, the remainder may come back
// known in its leading limbs only, which spares the last step its full
// square: the true remainder is then r - d for some 0 <= d <
// base^(*unknown_below) (*unknown_below = 0: r is exact). s is exact either way.
void limbs_sqrt_rem(const uint32_t *a, int la, uint32_t *s, int *ls, uint32_t *r, int *lr,
                    int *unknown_below = nullptr);
