// Julian day numbers, weekdays and dates: a table of dates from 4713 BC to
// AD 9999 and a few before day 0 against an independent day count
// (tools/gen_date_refs.py), every day of many years through JDN and back
// through DATE, and the ranges this implementation refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "arith/number.h"
#include "calendar/calendar_commands.h"
#include "support/calculator_fixture.h"

namespace {

// The tests push dates packed as year.MMDD, or day numbers, run JDN, DATE or DOW on them, and
// compare the top of the stack or the printed text with what is expected. JDN and DATE replace the
// top entry, so the result of one serves as the argument of the other, while DOW removes its
// argument and prints the weekday. Expected numbers go through stored_of, so that stored forms are
// compared, not texts. The global stack_top is set to -1 between cases to empty the stack.
struct DateRow {
    int line;
    std::string date;
    long long day_number;
    std::string weekday;
};

// A file that cannot be opened gives an empty list, which the caller's check on the number of rows
// turns into a failure.
std::vector<DateRow> load_dates() {
    std::ifstream in(std::string(NUMBRA_TEST_DATA) + "/dates.txt");
    std::vector<DateRow> rows;
    std::string text;
    // The counter also moves on for skipped lines, so a row keeps its true line number in the file
    // for failure messages.
    for (int line = 1; std::getline(in, text); line++) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream fields(text);
        DateRow row{line, "", 0, ""};
        fields >> row.date >> row.day_number >> row.weekday;
        rows.push_back(row);
    }
    return rows;
}

// Pushes a typed number without going through the command line.
void push(const std::string &number) { ASSERT_TRUE(push_number(number)) << number; }

std::string packed_date(int year, int month, int day) {
    char text[32];
    // Month and day need their leading zeros: 5 April 1993 is 1993.0405, and without the padding
    // the decimals would name another month and day.
    std::snprintf(text, sizeof text, "%d.%02d%02d", year, month, day);
    return text;
}

// The calendar as the test knows it: Julian leap years before 1583 (every
// fourth year counted with 1 BC as year 0), Gregorian ones after.
int month_length(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month != 2) return days[month - 1];
    // There is no year 0, so years BC move up by one before the division by four: -1 becomes 0 and
    // -5 becomes -4, both leap years.
    int y = year < 0 ? year + 1 : year;
    bool leap = year > 1582 ? (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) : ((y % 4 + 4) % 4 == 0);
    return leap ? 29 : 28;
}

class CalendarCommands : public CalculatorTest {};

}  // namespace

TEST_F(CalendarCommands, DayNumbersWeekdaysAndDatesMatchTheReferenceTable) {
    std::vector<DateRow> rows = load_dates();
    ASSERT_GT(rows.size(), 1000u);
    for (const DateRow &row : rows) {
        SCOPED_TRACE("dates.txt line " + std::to_string(row.line) + ": " + row.date);
        stack_top = -1;
        push(row.date);
        EXPECT_EQ(run("JDN"), "");
        ASSERT_EQ(stack_top, 0);
        EXPECT_EQ(top_stored(), stored_of(std::to_string(row.day_number)));

        // DATE takes the day number that JDN has just left on the stack, so the row is checked in
        // both directions.
        EXPECT_EQ(run("DATE"), "");
        ASSERT_EQ(stack_top, 0);
        EXPECT_EQ(top_stored(), stored_of(row.date));

        stack_top = -1;
        push(std::to_string(row.day_number));
        EXPECT_EQ(run("DOW"), "  ** " + row.weekday + " **\n");
        EXPECT_EQ(stack_top, -1);
    }
}

// Consecutive days must get consecutive day numbers (across the ten days
// dropped in October 1582 as well) and DATE must give each date back.
TEST_F(CalendarCommands, EveryDayOfManyYearsGoesToItsDayNumberAndBack) {
    std::vector<int> years;
    for (int y = -4800; y <= -4700; y++) years.push_back(y);  // around day 0 and before it
    for (int y = -10; y <= 10; y++) years.push_back(y);       // 1 BC / AD 1, no year 0
    for (int y = 1500; y <= 1800; y++) years.push_back(y);    // the calendar switch
    for (int y = 9900; y <= 9999; y++) years.push_back(y);
    for (int y = -4713; y <= 9999; y += 11) years.push_back(y);
    int checked = 0;
    for (int year : years) {
        // The list from -10 to 10 runs through 0, which is not a year.
        if (year == 0) continue;
        long long previous = 0;
        // The comparison starts afresh in each year because the lists jump, for example by 11
        // years at a time.
        bool first = true;
        for (int month = 1; month <= 12; month++) {
            for (int day = 1; day <= month_length(year, month); day++) {
                // 4 October 1582 is followed by 15 October, and their day numbers must still
                // differ by one.
                if (year == 1582 && month == 10 && day > 4 && day < 15) continue;
                std::string date = packed_date(year, month, day);
                stack_top = -1;
                // A failed ASSERT inside push returns from push only; the check of stack_top below
                // is what stops this test.
                push(date);
                command_jdn();
                ASSERT_EQ(stack_top, 0) << date;
                work_from_stack(0, 0);
                long long n = 0;
                // The exponent gives the number of integer digits, and the count can be smaller
                // because stored trailing zeros are dropped. Day 2450000 is held as 245 with
                // exponent 7, so four zeros are supplied here.
                for (int i = 0; i < W0.exponent; i++) n = n * 10 + (i < W0.count ? W0.digits[i] : 0);
                if (W0.sign == sign_minus) n = -n;
                if (!first) {
                    ASSERT_EQ(n, previous + 1) << date;
                }
                first = false;
                previous = n;
                command_date();
                ASSERT_EQ(top_stored(), stored_of(date)) << date;
                checked++;
            }
        }
    }
    // Guards against loops that skip their work: the lists hold some 1860 years, well over this
    // many days.
    EXPECT_GT(checked, 200000);
}

// The year is judged first, then the month, then the day: 0 lacks all three and reports the year,
// 1993 lacks month and day and reports the month. A refused date must stay on the stack unchanged.
TEST_F(CalendarCommands, InvalidDatesLeaveTheNumberOnTheStack) {
    struct {
        const char *date, *message;
    } const cases[] = {
        {"1993.0015", "** Invalid month **\n"},
        {"1993.04", "** Invalid day **\n"},
        {"0.0415", "** Invalid year **\n"},
        {"-0.0415", "** Invalid year **\n"},
        {"0", "** Invalid year **\n"},
        {"1993", "** Invalid month **\n"},
        // Day numbers beyond 32 bits: the year is refused.
        {"5874898.0604", "** Invalid year **\n"},
        {"-5884203.0316", "** Invalid year **\n"},
        {"123456789012.0101", "** Invalid year **\n"},
    };
    for (const auto &c : cases) {
        stack_top = -1;
        push(c.date);
        std::string before = top_stored();
        EXPECT_EQ(run("JDN"), c.message) << c.date;
        EXPECT_EQ(stack_top, 0) << c.date;
        EXPECT_EQ(top_stored(), before) << c.date;
    }
}

TEST_F(CalendarCommands, LastDatesWithA32BitDayNumber) {
    // This day has the number 2^31 - 1, the largest signed 32-bit value; the day after it is among
    // the refused dates above.
    push("5874898.0603");
    EXPECT_EQ(run("JDN"), "");
    EXPECT_EQ(top_stored(), stored_of("2147483647"));
    EXPECT_EQ(run("DATE"), "");
    EXPECT_EQ(top_stored(), stored_of("5874898.0603"));
}

// Only a month or day of zero is refused as such; larger ones carry over. Month 13 of 1993 is
// January 1994, and 30 February 1993 is two days past the 28th, 2 March.
TEST_F(CalendarCommands, MonthsAndDaysPastTheirEndRunOn) {
    push("1993.1315");
    EXPECT_EQ(run("JDN DATE"), "");
    EXPECT_EQ(top_stored(), stored_of("1994.0115"));
    stack_top = -1;
    push("1993.0230");
    EXPECT_EQ(run("JDN DATE"), "");
    EXPECT_EQ(top_stored(), stored_of("1993.0302"));
}

// The fraction is cut towards zero, so -0.5 counts as day 0, a Monday. The weekday must keep
// cycling below zero, where a plain C++ remainder turns negative: -1 is a Sunday and -7 a Monday
// again.
TEST_F(CalendarCommands, DayNumbersTakeTheIntegerPartWithItsSign) {
    EXPECT_EQ(run("2451545.9 DOW"), "  ** Saturday **\n");
    EXPECT_EQ(run("'-1' DOW"), "  ** Sunday **\n");
    EXPECT_EQ(run("'-7' DOW"), "  ** Monday **\n");
    EXPECT_EQ(run("'-0.5' DOW"), "  ** Monday **\n");
    EXPECT_EQ(run("'-1' DATE"), "");
    EXPECT_EQ(top_stored(), stored_of("-4714.1231"));
}

// -2147483648 would fit in 32 bits but is refused as well, so the accepted range is the same on
// both sides of zero. 4294967297 would pass as day 1 if it were wrapped instead of checked.
TEST_F(CalendarCommands, DayNumbersBeyond32BitsAreRefused) {
    for (const char *n : {"2147483648", "-2147483648", "4294967297", "1E20"}) {
        for (const char *command : {"DOW", "DATE"}) {
            stack_top = -1;
            push(n);
            EXPECT_EQ(run(command), "** Argument Invalid **\n") << n << " " << command;
            EXPECT_EQ(stack_top, 0);
            EXPECT_EQ(top_stored(), stored_of(n));
        }
    }
}

TEST_F(CalendarCommands, EmptyStackDoesNothing) {
    EXPECT_EQ(run("JDN DOW DATE"), "");
    EXPECT_EQ(stack_top, -1);
}
