#!/usr/bin/env python3
"""Reference table of dates and Julian day numbers for the calendar tests.

Each row is "DATE JDN WEEKDAY", DATE packed as YYYY.MMDD (negative years BC,
no year 0). The day numbers come from a plain count of days: whole years of
365 days plus the leap days before the year, plus the day of the year, in
the Julian calendar before 15 October 1582 and the proleptic Gregorian one
from then on. The Gregorian count is checked against datetime's ordinals and
the weekday against datetime.weekday().

Usage: tools/gen_date_refs.py > tests/data/dates.txt
"""
import datetime
import random

SEED = 1582
MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
WEEKDAYS = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]


def astronomical(year):
    """Year count with a year 0: 1 BC is 0, 2 BC is -1."""
    return year if year > 0 else year + 1


def is_gregorian(year, month, day):
    return (year, month, day) >= (1582, 10, 15)


def leap(year, gregorian):
    y = astronomical(year)
    if gregorian:
        return y % 4 == 0 and (y % 100 != 0 or y % 400 == 0)
    return y % 4 == 0


def month_length(year, month):
    if month == 2 and leap(year, year > 1582):
        return 29
    return MONTH_DAYS[month - 1]


def day_of_year(year, month, day, gregorian):
    n = sum(MONTH_DAYS[: month - 1]) + day
    if month > 2 and leap(year, gregorian):
        n += 1
    return n


def julian_day_number(year, month, day):
    y = astronomical(year)
    if is_gregorian(year, month, day):
        # Days from 1 January 1 AD (Gregorian), which is day number 1721426.
        before = 365 * (y - 1) + (y - 1) // 4 - (y - 1) // 100 + (y - 1) // 400
        jdn = 1721425 + before + day_of_year(year, month, day, True)
        if 1 <= year <= 9999:
            assert jdn == datetime.date(year, month, day).toordinal() + 1721425
            assert jdn % 7 == datetime.date(year, month, day).weekday()
        return jdn
    # Julian calendar: day 0 is 1 January of year -4712 (4713 BC); every
    # fourth year counted from it is a leap year.
    leaps_before = (y - 1) // 4 - (-4712 - 1) // 4
    return 365 * (y + 4712) + leaps_before + day_of_year(year, month, day, False) - 1


def packed(year, month, day):
    sign = "-" if year < 0 else ""
    return f"{sign}{abs(year)}.{month:02d}{day:02d}"


def dates():
    chosen = set()
    # The calendar switch, year and century boundaries, leap days that exist
    # only in the Julian calendar (1500, 1700) or in both (1600, 2000).
    for year, month, day in [
        (1582, 10, 4), (1582, 10, 15), (1582, 10, 16), (1582, 10, 31), (1582, 11, 1),
        (1582, 12, 31), (1583, 1, 1), (1582, 1, 1), (1582, 2, 28), (1582, 3, 1),
        (1500, 2, 29), (1500, 3, 1), (1600, 2, 29), (1600, 3, 1), (1700, 2, 28),
        (1700, 3, 1), (1800, 3, 1), (1900, 2, 28), (1900, 3, 1), (2000, 2, 29),
        (2000, 1, 1), (1970, 1, 1), (1993, 4, 15), (1, 1, 1), (-1, 12, 31),
        (-1, 2, 29), (-5, 2, 29), (-4713, 1, 1), (-4713, 12, 31), (-4712, 1, 1),
        (-44, 3, 15), (4, 2, 29), (100, 2, 29), (9999, 12, 31), (9999, 1, 1),
        (1582, 9, 30), (1582, 10, 1),
    ]:
        chosen.add((year, month, day))
    rng = random.Random(SEED)
    for _ in range(1500):
        year = rng.randint(-4713, 9998)
        if year >= 0:
            year += 1  # no year 0
        month = rng.randint(1, 12)
        day = rng.randint(1, month_length(year, month))
        if (1582, 10, 4) < (year, month, day) < (1582, 10, 15):
            continue  # the ten days the Gregorian reform left out
        chosen.add((year, month, day))
    # Dates before day 0: negative day numbers.
    for year, month, day in [(-4714, 12, 31), (-4714, 1, 1), (-5000, 1, 1), (-10001, 2, 29),
                             (-100000, 6, 30), (-5884203, 3, 17)]:
        chosen.add((year, month, day))
    return sorted(chosen)


def main():
    print(f"# date day-number weekday; tools/gen_date_refs.py, seed {SEED}")
    for year, month, day in dates():
        jdn = julian_day_number(year, month, day)
        print(packed(year, month, day), jdn, WEEKDAYS[jdn % 7])


if __name__ == "__main__":
    main()
