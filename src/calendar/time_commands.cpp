#include "calendar/time_commands.h"

#include <cstdint>

#include "arith/add_subtract.h"
#include "arith/divide.h"
#include "arith/int_fract_round.h"
#include "arith/multiply.h"
#include "arith/number.h"
#include "calendar/packed_parts.h"

// W0 = |top of the stack|.
static void load_top_magnitude() {
    work_from_stack(stack_top, 0);
    if (W0.count > 0) W0.sign = sign_plus;
}

// W2 = 60 x (fraction part of W0); W0 keeps the fraction part.
[[nodiscard]] static int sixty_times_fraction() {
    if (!work_fraction_part()) return 0;
    work_set_integer(1, 60);
    return work_multiply();
}

// W0 = W2 with its integer part read into *n (below 100 by construction);
// W2 is kept.
[[nodiscard]] static int integer_of_w2(int64_t *n) {
    work_copy(2, 0);
    if (!work_integer_part()) return 0;
    *n = work_integer_magnitude(0);
    work_copy(2, 0);
    return 1;
}

// W2 = n + W2 / 100 for a small integer n >= 0.
[[nodiscard]] static int prepend_two_places(int64_t n) {
    work_copy(2, 0);
    work_shift(0, -2);
    work_set_integer(1, (int32_t)n);
    return work_add();
}

// Rounded hundredths of 100 are one more second, 60 seconds one more minute
// and 60 minutes one more hour, so that minutes and seconds stay below 60.
// True when the carry reaches the hours.
static bool carry_time(int64_t *minutes, int64_t *seconds, int64_t *hundredths) {
    if (*hundredths == 100) {
        *hundredths = 0;
        ++*seconds;
    }
    if (*seconds == 60) {
        *seconds = 0;
        ++*minutes;
    }
    if (*minutes != 60) return false;
    *minutes = 0;
    return true;
}

// Decimal hours to H.MMSScc on the magnitude of x, with the sign of x.
// Minutes and seconds come from the exact products by 60; the fraction of a
// second is rounded to two significant digits before the hundredths are cut,
// and a carry of the rounding runs on into the seconds, minutes and hours.
// The hours are kept as a number rather than a 16-bit integer, so any
// magnitude converts.
[[nodiscard]] static int hms_routine() {
    load_top_magnitude();
    int64_t minutes, seconds, hundredths;
    if (!sixty_times_fraction() || !integer_of_w2(&minutes)) return 0;
    if (!sixty_times_fraction() || !integer_of_w2(&seconds)) return 0;
    if (!work_fraction_part() || !work_round(0, 2)) return 0;
    work_shift(0, 2);
    if (!work_integer_part()) return 0;
    hundredths = work_integer_magnitude(0);
    bool next_hour = carry_time(&minutes, &seconds, &hundredths);

    work_set_integer(2, (int32_t)hundredths);
    if (!prepend_two_places(seconds) || !prepend_two_places(minutes)) return 0;
    work_copy(2, 0);
    work_shift(0, -2);  // 0.MMSScc
    work_copy(0, 1);
    if (next_hour) work_set_integer(1, 1);  // 0.MMSScc is zero then: h + 1
    load_top_magnitude();
    if (!work_integer_part() || !work_add()) return 0;
    work_from_stack(stack_top, 0);
    if (W0.sign == sign_minus && W2.count > 0) W2.sign = sign_minus;
    return 1;
}

// W2 = W2 / 60.
[[nodiscard]] static int divide_w2_by_sixty() {
    work_copy(2, 1);
    work_set_integer(0, 60);
    return work_divide();
}

// W0 = MM.SScc of the packed time x, with the sign of x: the first six
// decimals of x, the rest dropped.
[[nodiscard]] static int minutes_part() {
    work_from_stack(stack_top, 0);
    if (!work_fraction_part()) return 0;
    work_shift(0, 6);
    if (!work_integer_part()) return 0;
    work_shift(0, -4);
    return 1;
}

// H.MMSScc to decimal hours: H + (MM + SS.cc / 60) / 60, every part with the
// sign of x. Minutes and seconds of 60 or more are taken as they are.
[[nodiscard]] static int hrs_routine() {
    if (!minutes_part() || !work_fraction_part()) return 0;
    work_shift(0, 2);  // SS.cc
    work_copy(0, 2);
    if (!divide_w2_by_sixty()) return 0;
    if (!minutes_part() || !work_integer_part()) return 0;
    work_copy(2, 1);
    if (!work_add() || !divide_w2_by_sixty()) return 0;
    work_copy(2, 1);
    work_from_stack(stack_top, 0);
    if (!work_integer_part()) return 0;
    return work_add();
}

void command_hms() {
    if (stack_top < 0 || !hms_routine()) return;
    work_to_stack(2, stack_top);
}

void command_hrs() {
    if (stack_top < 0 || !hrs_routine()) return;
    work_to_stack(2, stack_top);
}
