#include "calendar/calendar_commands.h"

#include <cmath>
#include <cstdint>

#include "arith/add_subtract.h"
#include "arith/int_fract_round.h"
#include "arith/number.h"
#include "calendar/packed_parts.h"
#include "platform/console.h"
#include "platform/messages.h"

// Day names by day number modulo 7: day 0, 1 January 4713 BC, was a Monday.
static const char day_names[7][10] = {
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday",
};

// The first day of the Gregorian calendar, 15 October 1582: as the key
// d + 31 (m + 12 y) of a date, and as a day number.
constexpr double gregorian_date_key = 588829;  // 15 + 31 x (10 + 12 x 1582)
constexpr double gregorian_first_day = 2299161;

// Largest day-number magnitude kept: a day number is a signed 32-bit value,
// and -2^31 has no positive counterpart.
constexpr int64_t day_number_limit = INT32_MAX;

struct CalendarDate {
    int64_t year;  // negative before 1 AD, never 0
    int64_t month;
    int64_t day;
};

// Reads the date YYYY.MMDD of stack record `index` through W0 and W1.
// Years of ten digits or more are refused at once: no date that far out has
// a 32-bit day number.
[[nodiscard]] static int read_date(int32_t index, CalendarDate *date) {
    work_from_stack(index, 0);
    if (W0.count > 0 && W0.exponent > 10) return fail(msg_invalid_year);
    bool bc = W0.sign == sign_minus;
    if (!work_integer_part()) return 0;
    int64_t year = work_integer_magnitude(0);
    if (year == 0) return fail(msg_invalid_year);
    date->year = bc ? -year : year;

    work_from_stack(index, 0);
    if (!work_fraction_part()) return 0;
    if (W0.count > 0) W0.sign = sign_plus;
    work_shift(0, 2);  // MM.DD...
    work_copy(0, 1);
    if (!work_integer_part()) return 0;
    date->month = work_integer_magnitude(0);
    if (date->month == 0) return fail(msg_invalid_month);

    work_copy(1, 0);
    if (!work_fraction_part()) return 0;
    work_shift(0, 2);  // DD.dd...
    if (!work_integer_part()) return 0;
    date->day = work_integer_magnitude(0);
    if (date->day == 0) return fail(msg_invalid_day);
    return 1;
}

// The day number of a date, Julian calendar before 15 October 1582 and
// Gregorian from then on, in double precision. Months above 12 and days past
// the end of the month run on into the following months.
static double day_number_of(const CalendarDate &date) {
    double y = (double)date.year, m = (double)date.month, d = (double)date.day;
    if (y < 0) y += 1;  // no year 0: 1 BC is year 0 of the count
    double jy = y, jm = m + 1;
    if (m <= 2) jy = y - 1, jm = m + 13;  // January and February end the year before
    double jul = std::floor(365.25 * jy) + std::floor(30.6001 * jm) + d + 1720995;
    if (d + (m + 12 * y) * 31 >= gregorian_date_key) {
        double ja = std::floor(0.01 * jy);
        jul = jul + 2 - ja + std::floor(0.25 * ja);
    }
    return jul;
}

// The calendar date of a day number, the inverse of day_number_of for every
// existing date.
static CalendarDate date_of(double j) {
    double ja = j;
    if (j >= gregorian_first_day) {
        double a = std::floor(((j - 1867216) - 0.25) / 36524.25);
        ja = j + 1 + a - std::floor(0.25 * a);
    }
    double jb = ja + 1524;
    double jc = std::floor(6680 + ((jb - 2439870) - 122.1) / 365.25);
    double jd = std::floor(0.25 * jc) + 365 * jc;
    double je = std::floor((jb - jd) / 30.6001);
    double day = (jb - jd) - std::floor(30.6001 * je);
    double month = je - 1;
    if (month > 12) month -= 12;
    double year = jc - 4715;
    if (month > 2) year -= 1;
    if (year <= 0) year -= 1;
    return {(int64_t)year, (int64_t)month, (int64_t)day};
}

// Pops the top of the stack as a signed day number: its integer part with its
// sign. A magnitude beyond 32 bits is refused with the stack unchanged, where
// pop_integer would silently reduce it modulo 2^32. 0 without a message on an
// empty stack.
[[nodiscard]] static int pop_day_number(int32_t *j) {
    if (stack_top < 0) return 0;
    work_from_stack(stack_top, 0);
    if (W0.count > 0 && W0.exponent > 10) return fail(msg_argument_invalid);
    if (!work_integer_part()) return 0;
    if (work_integer_magnitude(0) > day_number_limit) return fail(msg_argument_invalid);
    bool negative = W0.sign == sign_minus;
    int32_t n = pop_integer();
    *j = negative ? -n : n;
    return 1;
}

void command_jdn() {
    if (stack_top < 0) return;
    CalendarDate date = {};
    if (!read_date(stack_top, &date)) return;
    double jul = day_number_of(date);
    if (std::fabs(jul) > (double)day_number_limit) {
        (void)fail(msg_invalid_year);
        return;
    }
    work_set_integer(0, (int32_t)jul);
    work_to_stack(0, stack_top);
}

void command_dow() {
    int32_t j;
    if (!pop_day_number(&j)) return;
    int index = (int)(((int64_t)j % 7 + 7) % 7);
    out_format("  ** %s **\n", day_names[index]);
}

void command_date() {
    int32_t j;
    if (!pop_day_number(&j)) return;
    CalendarDate date = date_of((double)j);
    work_set_integer(0, (int32_t)(100 * date.month + date.day));
    work_shift(0, -4);  // 0.MMDD
    work_copy(0, 1);
    work_set_integer(0, (int32_t)(date.year < 0 ? -date.year : date.year));
    if (!work_add()) return;
    if (date.year < 0) W2.sign = sign_minus;
    if (!stack_push_check()) return;
    stack_top++;
    work_to_stack(2, stack_top);
}
