// The number model: stores truncate and drop trailing zeros, loads keep what
// was stored, work_set_integer, work_normalize and its exponent range,
// pop_integer's wrap-around, and PREC.
#include <gtest/gtest.h>

#include <cstring>

#include "arith/divide.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "io/number_entry.h"
#include "support/calculator_fixture.h"

namespace {

// The tests put digits into the global work registers or type numbers in, call the routine under
// test, and read back registers, stack records, printed text or the precision globals. A number is
// 0.d1d2d3... times ten to its exponent, so 7 has exponent 1, and 1200 is the digits 12 with
// exponent 4. Values pass from register to record through work_to_stack, which cuts to the
// precision, and return through work_from_stack, which can bring in more digits than that.
// stack_top indexes the top entry and is -1 for an empty stack. The soundness tests check records
// built in a local byte array and need no fixture.
class NumberModel : public CalculatorTest {};

}  // namespace

TEST_F(NumberModel, StoreTruncatesToPrecision) {
    ASSERT_TRUE(enter_operands("2", "3"));
    ASSERT_EQ(work_divide(), 1);
    EXPECT_EQ(W2.count, 27);  // the work register holds work_digits digits
    stack_top = 0;
    work_to_stack(2, 0);
    work_from_stack(0, 0);
    // Rounding to 18 digits would end in 7, so eighteen sixes prove that the store cuts.
    EXPECT_EQ(digits_of(0), std::string(18, '6'));
}

TEST_F(NumberModel, StoreDropsTrailingZerosAndWritesZeroCanonically) {
    set_register(0, "1200", 4, sign_plus);
    work_to_stack(0, 0);
    const uint8_t *r = record_fetch(stack_file, 0);
    EXPECT_EQ(record_count(r), 2);
    EXPECT_EQ(record_exponent(r), 4);
    EXPECT_EQ(record_sign(r), '+');

    // Digits all zero among those kept: stored as zero.
    set_register(0, "000", 7, sign_minus);
    // The exponent 7 and the minus sign must not survive: a zero record has count 0, exponent 0, a
    // blank sign and zero digit bytes, so that zero has a single stored form.
    work_to_stack(0, 1);
    r = record_fetch(stack_file, 1);
    EXPECT_EQ(record_count(r), 0);
    EXPECT_EQ(record_exponent(r), 0);
    EXPECT_EQ(record_sign(r), ' ');
    for (int i = 0; i < precision; i++) EXPECT_EQ(r[record_digits_offset + i], 0);
}

TEST_F(NumberModel, SetInteger) {
    work_set_integer(0, 1000000000);
    // The trailing zeros stay in the register here and count as digits; work_normalize or a store
    // would remove them.
    EXPECT_EQ(digits_of(0), "1000000000");
    EXPECT_EQ(W0.exponent, 10);
    EXPECT_EQ(W0.sign, '+');
    work_set_integer(1, -7);
    EXPECT_EQ(digits_of(1), "7");
    EXPECT_EQ(W1.exponent, 1);
    EXPECT_EQ(W1.sign, '-');
    work_set_integer(2, 0);
    EXPECT_EQ(W2.count, 0);
    EXPECT_EQ(W2.sign, ' ');
    work_set_integer(0, 2147483647);
    EXPECT_EQ(digits_of(0), "2147483647");
}

TEST_F(NumberModel, NormalizeExponentRange) {
    set_register(0, "1", 1000000000, sign_plus);
    EXPECT_EQ(work_normalize(0), 1);
    set_register(0, "1", -999999998, sign_plus);
    EXPECT_EQ(work_normalize(0), 1);
    EXPECT_EQ(W0.count, 1);
    // The two ends of the range differ: one step above it prints the overflow message and returns
    // 0, while one step below it quietly becomes zero and still returns 1.
    set_register(0, "1", 1000000001, sign_plus);
    output_.clear();
    EXPECT_EQ(work_normalize(0), 0);
    EXPECT_EQ(output_, "** Overflow **\n");
    set_register(0, "1", -999999999, sign_plus);
    EXPECT_EQ(work_normalize(0), 1);
    EXPECT_EQ(W0.count, 0);
    EXPECT_EQ(W0.sign, ' ');
}

TEST_F(NumberModel, NormalizeDropsLeadingAndTrailingZeros) {
    set_register(0, "00450", 3, sign_plus);
    ASSERT_EQ(work_normalize(0), 1);
    EXPECT_EQ(digits_of(0), "45");
    // Each leading zero dropped lowers the exponent by one, 3 - 2 = 1, while the trailing zero
    // leaves it alone: 0.00450 x 10^3 and 0.45 x 10^1 are both 4.5.
    EXPECT_EQ(W0.exponent, 1);
    EXPECT_TRUE(work_is_normal(0));
}

TEST_F(NumberModel, NormalizeCutsToWorkDigits) {
    // 30 digits: 1, 25 zeros, then 1 0 5 7 - cut to 27 digits then trailing zeros dropped.
    set_register(0, "1" + std::string(26, '0') + "570", 1);
    // The 1 and its 26 zeros fill the 27 work digits exactly, so the cut removes 570. The order
    // matters: if trailing zeros were dropped only before the cut, the 26 zeros would be left at
    // the end.
    ASSERT_EQ(work_normalize(0), 1);
    EXPECT_EQ(digits_of(0), "1");
    EXPECT_TRUE(work_is_normal(0));
}

// The fraction and the sign are dropped, and the magnitude is taken modulo 2^32 and read as a
// signed 32-bit value. 4294967299 is 2^32 + 3 and gives 3; 3000000000 - 2^32 gives -1294967296.
// 1E31 is 2^31 times an odd number, which leaves just the top bit, INT32_MIN; 1E40 is a multiple
// of 2^32 and gives 0.
TEST_F(NumberModel, PopInteger) {
    struct {
        const char *typed;
        int32_t expected;
    } rows[] = {
        {"12.9", 12},       {"-12.9", 12},       {"0.5", 0},
        {"5E2", 500},       {"4294967299", 3},   {"3000000000", -1294967296},
        {"1E40", 0},        {"1E31", INT32_MIN}, {"2E9", 2000000000},
        {"1E999999999", 0},
    };
    for (auto &row : rows) {
        ASSERT_TRUE(push_number(row.typed));
        EXPECT_EQ(pop_integer(), row.expected) << row.typed;
        EXPECT_EQ(stack_top, -1);
    }
    EXPECT_EQ(pop_integer(), -1);  // empty stack: nothing popped
    EXPECT_EQ(stack_top, -1);
}

TEST_F(NumberModel, PrecCommand) {
    struct {
        const char *line;
        int expected;
    } rows[] = {{"2 PREC", 18},   {"1076 PREC", 18}, {"3 PREC", 3},    {"1075 PREC", 1075},
                {"-20 PREC", 20}, {"20.7 PREC", 20}, {"1E20 PREC", 18}};
    for (auto &row : rows) {
        // Starting from 30 tells a refused argument, which sets 18, apart from one that is ignored
        // and would leave 30.
        run("30 PREC");
        run(row.line);
        EXPECT_EQ(precision, row.expected) << row.line;
        // The working lengths and the exponent limit depend on the precision and must move with
        // it: at 18 they are 27, 59 and -1059.
        EXPECT_EQ(work_digits, row.expected + 9);
        EXPECT_EQ(buffer_digits, 2 * row.expected + 23);
        EXPECT_EQ(fix_min_exponent, row.expected - 1077);
        EXPECT_EQ(stack_top, -1);
    }
    run("PREC");  // empty stack: nothing happens
    EXPECT_EQ(precision, 18);
}

// Lowering the precision does not touch numbers already stored. The 40 digits of 1/3 load whole at
// precision 18, and only storing them again cuts them to 18.
TEST_F(NumberModel, LoadKeepsDigitsStoredAtHigherPrecision) {
    run("40 PREC 1 3 /");
    run("18 PREC");
    work_from_stack(stack_top, 0);
    EXPECT_EQ(W0.count, 40);  // fewer than buffer_digits = 59
    work_to_stack(0, stack_top);
    work_from_stack(stack_top, 0);
    EXPECT_EQ(W0.count, 18);
}

TEST_F(NumberModel, ClearsReachDigitsLeftAtAHigherPrecision) {
    // A division at precision 300 leaves remainder digits far past the
    // buffer of precision 18; after PREC lowers it, every clear and load
    // must still leave zeros past the count.
    run("300 PREC 1 7 /");
    run("18 PREC");
    ASSERT_TRUE(enter_w0("5"));
    work_copy(0, 1);
    EXPECT_TRUE(work_is_normal(1));
    work_from_stack(0, 1);
    EXPECT_TRUE(work_is_normal(1));
}

// A record is sound at the limits of the number model and damaged one step
// past them; a damaged record loads as zero and blocks every store until
// the note is taken.
TEST(RecordSoundness, LimitsOfEachField) {
    struct Case {
        int32_t exponent;
        int16_t sign;
        int16_t count;
        uint8_t digit;  // every digit byte in use
        bool sound;
    };
    // A zero count goes only with the zero sign, and a nonzero count only with plus or minus. The
    // sign is compared in all its 16 bits, so '+' with a higher bit set fails. A number whose
    // digits are zeros is unsound too, since zero has its own form.
    const Case cases[] = {
        {0, sign_zero, 0, 0, true},
        {0, sign_plus, 0, 0, false},
        {5, sign_plus, 1, 9, true},
        {5, sign_minus, 1075, 1, true},
        {5, sign_plus, 1076, 1, false},
        {5, sign_plus, -1, 1, false},
        {5, sign_plus, 3, 10, false},
        {5, sign_plus, 3, 0xff, false},
        {max_exponent, sign_plus, 1, 1, true},
        {max_exponent + 1, sign_plus, 1, 1, false},
        {min_exponent, sign_plus, 1, 1, true},
        {min_exponent - 1, sign_plus, 1, 1, false},
        {INT32_MIN, sign_minus, 1, 1, false},
        {5, ' ', 2, 1, false},
        {5, 'x', 2, 1, false},
        {5, '+' | 0x100, 2, 1, false},
        {5, sign_plus, 1, 0, false},
        {5, sign_minus, 3, 0, false},
    };
    for (const Case &c : cases) {
        uint8_t record[number_record_size];
        std::memset(record, 0, sizeof record);
        record_set_header(record, c.exponent, c.sign, c.count);
        // The second bound keeps the count of 1076 from writing past the digit area; a count of -1
        // writes nothing.
        for (int i = 0; i < c.count && i < max_precision; i++) record[record_digits_offset + i] = c.digit;
        EXPECT_EQ(record_is_sound(record), c.sound)
            << c.exponent << " " << c.sign << " " << c.count << " " << (int)c.digit;
    }
}

TEST(RecordSoundness, OneBadDigitAnywhere) {
    // The bad values are the first one above 9, the two on either side of the byte's sign bit, and
    // two that are negative when read as signed bytes, -10 and -1, which a signed test for "above
    // 9" alone would let through.
    for (int count : {1, 7, 8, 9, 21, 1075})
        for (int at = 0; at < count; at += (count > 40 ? 97 : 1))
            for (uint8_t bad : {10, 0x7f, 0x80, 0xf6, 0xff}) {
                uint8_t record[number_record_size];
                std::memset(record, 9, sizeof record);
                // The header goes in after the fill, which has set its bytes to 9 as well.
                record_set_header(record, 1, sign_plus, (int16_t)count);
                EXPECT_TRUE(record_is_sound(record)) << count;
                record[record_digits_offset + at] = bad;
                EXPECT_FALSE(record_is_sound(record)) << count << " " << at << " " << (int)bad;
                // Past the count a byte is no digit of the number.
                record[record_digits_offset + at] = 9;
                // With 1075 digits the digit area is full and has no unused byte to spoil.
                if (count < max_precision) record[record_digits_offset + count] = bad;
                EXPECT_TRUE(record_is_sound(record)) << count;
            }
}

TEST_F(NumberModel, DamagedRecordLoadsAsZeroAndBlocksStores) {
    set_register(0, "25", 2, sign_plus);
    work_to_stack(0, 0);
    work_to_stack(0, 1);
    stack_top = 1;
    uint8_t *r = record_fetch(stack_file, 1);
    // The pointer leads into the record that later loads read, so this one byte is enough to
    // damage entry 1.
    r[record_digits_offset] = 12;
    work_from_stack(1, 1);
    EXPECT_EQ(W1.count, 0);
    EXPECT_EQ(W1.sign, sign_zero);
    work_to_stack(0, 0);  // refused while the note stands
    // W0 still held the 25 that entry 0 contains, so a store of it would not show. The 7 has one
    // digit: the count of 2 below proves that it was refused.
    set_register(0, "7", 1, sign_plus);
    work_to_stack(0, 0);
    EXPECT_EQ(record_count(record_fetch(stack_file, 0)), 2);
    EXPECT_TRUE(record_damage_take());
    // Taking the note also clears it, so a second call finds nothing.
    EXPECT_FALSE(record_damage_take());
    {
        CapturedOutput out;
        EXPECT_EQ(record_file_check(stack_file), 0);
        EXPECT_EQ(out.text, "** Disk error on STACK.VAR: damaged record **\n");
    }
    // W0 still holds the 7. The count of 1 shows that stores work again, although the check has
    // just reported the damaged record.
    work_to_stack(0, 0);  // stores again
    EXPECT_EQ(record_count(record_fetch(stack_file, 0)), 1);
}
