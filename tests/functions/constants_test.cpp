// The constant table against the published first 40 and last 10 digits of
// each value, and the loaders' cut to work_digits without rounding.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "arith/number.h"
#include "arith/precision.h"
#include "functions/constants.h"
#include "support/calculator_fixture.h"

namespace {

// Checks one set of constants along three routes: the digit strings in the table, the loaders that
// copy an entry into a work register, and the PI and E commands that push onto the stack. A loader
// cuts to work_digits, while a pushed value is cut further, to the precision. The expected rows,
// the loaders and the table itself are matched purely by index, so all three must keep the same
// order.
struct TableRow {
    const char *name;
    char sign;
    // The value is 0.DIGITS times ten to this power: ln 0.99 = -0.01005... is -0.1005...e-1, so
    // its exponent is -1.
    int32_t exponent;
    const char *first40, *last10;
};

// pi, pi/2, e, ln 10, ln(1 - 10^-k) for k = 1..5, sin and cos of 0.1, 0.01, 0.001.
const TableRow table_rows[constant_count] = {
    {"pi", '+', 1, "3141592653589793238462643383279502884197", "2834791315"},
    {"pi/2", '+', 1, "1570796326794896619231321691639751442098", "6417395657"},
    {"e", '+', 1, "2718281828459045235360287471352662497757", "3297250886"},
    {"ln 10", '+', 1, "2302585092994045684017991454684364207601", "4383191912"},
    {"ln 0.9", '-', 0, "1053605156578263012275009808393127983061", "9178206586"},
    {"ln 0.99", '-', -1, "1005033585350144118354885755854770608551", "8224526597"},
    {"ln 0.999", '-', -2, "1000500333583533500142982254068344960755", "3110897552"},
    {"ln 0.9999", '-', -3, "1000050003333583353335000142869643968353", "4240715952"},
    {"ln 0.99999", '-', -4, "1000005000033333583335333350000142858392", "9712870752"},
    {"sin 0.1", '+', -1, "9983341664682815230681419841062202698991", "1597178125"},
    {"sin 0.01", '+', -2, "9999833334166664682542438269099729038964", "8410560370"},
    {"sin 0.001", '+', -3, "9999998333333416666664682539710097001513", "5066465440"},
    {"cos 0.1", '+', 0, "9950041652780257660955619878038702948385", "8716728411"},
    {"cos 0.01", '+', 0, "9999500004166652777802579337522066732124", "7269952331"},
    {"cos 0.001", '+', 0, "9999995000000416666652777778025793648037", "5493020749"},
};

using Loader = int (*)(int);
// A list that is too short would still compile and leave null pointers at its end, so a new
// constant needs its loader added here at the matching index.
const Loader loaders[constant_count] = {
    load_pi,       load_half_pi,   load_e,         load_ln_10,      load_ln_0_9,
    load_ln_0_99,  load_ln_0_999,  load_ln_0_9999, load_ln_0_99999, load_sin_0_1,
    load_sin_0_01, load_sin_0_001, load_cos_0_1,   load_cos_0_01,   load_cos_0_001,
};

std::string entry_digits(const ConstantEntry &c) { return std::string(c.pieces[0]) + c.pieces[1] + c.pieces[2]; }

}  // namespace

TEST(ConstantTable, EntriesMatchThePublishedDigits) {
    for (int i = 0; i < constant_count; i++) {
        const ConstantEntry &c = constant_table[i];
        const TableRow &r = table_rows[i];
        std::string d = entry_digits(c);
        EXPECT_EQ(std::strlen(c.pieces[0]), 500u) << r.name;
        EXPECT_EQ(std::strlen(c.pieces[1]), 500u) << r.name;
        EXPECT_EQ(std::strlen(c.pieces[2]), 100u) << r.name;
        // Stops the test on a wrong length, because the substr at 1090 below throws when the
        // string is shorter than that.
        ASSERT_EQ(d.size(), (size_t)constant_digits) << r.name;
        EXPECT_EQ(d.find_first_not_of("0123456789"), std::string::npos) << r.name;
        // A leading zero would shift the digits against the exponent, which assumes that the first
        // digit is significant.
        EXPECT_NE(d[0], '0') << r.name;
        EXPECT_EQ(d.substr(0, 40), r.first40) << r.name;
        EXPECT_EQ(d.substr(1090, 10), r.last10) << r.name;
        EXPECT_EQ(c.sign, r.sign) << r.name;
        EXPECT_EQ(c.exponent, r.exponent) << r.name;
    }
}

class ConstantLoad : public CalculatorTest {};

TEST_F(ConstantLoad, CutsToWorkDigitsWithoutRounding) {
    set_precision(3);
    ASSERT_EQ(load_pi(0), 1);
    EXPECT_EQ(W0.count, 12);
    EXPECT_EQ(W0.exponent, 1);
    // Precision 3 works with 12 digits. The 13th digit of pi is 9, so rounding would end in 59;
    // the expected 58 followed by two zeros shows a plain cut and cleared positions behind it.
    EXPECT_EQ(digit_positions(0, 14), "31415926535800");
    EXPECT_EQ(run("PI"), "");
    work_from_stack(stack_top, 0);
    EXPECT_EQ(stored_form(0), "0.314e1");
    set_precision(18);
    ASSERT_EQ(load_e(0), 1);
    // The 28th digit of e is 1 and is not rounded in.
    EXPECT_EQ(W0.count, 27);
    EXPECT_EQ(digit_positions(0, 28), "2718281828459045235360287470");
    ASSERT_EQ(load_ln_0_99999(0), 1);
    // stored_form shows only the 18 digits of the precision, although the register holds 27, as
    // the next two checks confirm.
    EXPECT_EQ(stored_form(0), "-0.100000500003333358e-4");
    EXPECT_EQ(W0.count, 27);
    EXPECT_EQ(digit_positions(0, 27), "100000500003333358333533335");
}

TEST_F(ConstantLoad, EveryLoaderAtTheLargestPrecision) {
    set_precision(max_precision);
    for (int i = 0; i < constant_count; i++) {
        ASSERT_EQ(loaders[i](1), 1) << table_rows[i].name;
        // The expected digits come from the table entry itself, cut to the longest working length.
        // Trailing zeros are then dropped because the register's count does not include them.
        std::string d = entry_digits(constant_table[i]).substr(0, max_work_digits);
        while (d.back() == '0') d.pop_back();
        EXPECT_EQ(digit_positions(1, (int)d.size()), d) << table_rows[i].name;
        EXPECT_EQ(W1.count, (int)d.size()) << table_rows[i].name;
        EXPECT_EQ(W1.exponent, table_rows[i].exponent) << table_rows[i].name;
        EXPECT_EQ(W1.sign, table_rows[i].sign) << table_rows[i].name;
        EXPECT_TRUE(work_is_normal(1)) << table_rows[i].name;
    }
    // A later load at a lower precision is cut again, and the positions the
    // long value used are cleared.
    set_precision(18);
    ASSERT_EQ(load_half_pi(1), 1);
    // The count reaches the full 27 only because the 27th digit of pi/2 is 9; a zero there would
    // make it smaller.
    EXPECT_EQ(W1.count, 27);
    EXPECT_TRUE(work_is_normal(1));
}

TEST_F(ConstantLoad, LoadingOneRegisterLeavesTheOthers) {
    // Known values go into the registers on both sides of the one to be loaded, so a write that
    // strays either way shows up. No precision is set here, and the 18 digits expected below rely
    // on the one the fixture starts with.
    work_set_integer(0, 7);
    work_set_integer(2, -5);
    ASSERT_EQ(load_cos_0_1(1), 1);
    EXPECT_EQ(stored_form(0), "0.7e1");
    EXPECT_EQ(stored_form(2), "-0.5e1");
    EXPECT_EQ(stored_form(1), "0.995004165278025766e0");
    // Overwrites the -5 on purpose; this time the constant loaded earlier into register 1 is among
    // the values that must survive.
    ASSERT_EQ(load_sin_0_001(2), 1);
    EXPECT_EQ(stored_form(0), "0.7e1");
    EXPECT_EQ(stored_form(1), "0.995004165278025766e0");
}

TEST_F(ConstantLoad, PiAndEPushTruncatedToThePrecision) {
    run("PI E");
    EXPECT_EQ(stack_top, 1);
    work_from_stack(0, 0);
    // The next digit of pi is 8, so rounding would end in 324 instead of 323.
    EXPECT_EQ(stored_form(0), "0.314159265358979323e1");
    work_from_stack(1, 0);
    // The next digit of e is 5, so rounding half up would give 524 here.
    EXPECT_EQ(stored_form(0), "0.271828182845904523e1");
    run("3 PREC PI");
    // The new value lies above the two earlier entries, so it is read through stack_top and not by
    // a fixed index.
    work_from_stack(stack_top, 0);
    EXPECT_EQ(stored_form(0), "0.314e1");
}
