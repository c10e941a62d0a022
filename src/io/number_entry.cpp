/*
 * Turns a typed word into a decimal number, one character at a time. parse_number hands each
 * character to read_char, which moves an Entry forward from integer to fraction to exponent and
 * puts mantissa digits straight into W0; the sign, exponent and count follow only once the whole
 * word is accepted. A refused character goes to print_entry_error with its place counted from 1.
 * enter_number pushes the finished W0 on the stack.
 */
#include "io/number_entry.h"

#include <cstdint>
#include <cstring>

#include "arith/number.h"
#include "arith/precision.h"
#include "platform/console.h"

void print_entry_error(const char *word, int position) {
    char buffer[256] = {0};
    int length = (int)std::strlen(word);
    // The cut at 254 leaves room in the 256 bytes for the marker and the closing zero.
    if (length > 254) length = 254;
    if (position > length) position = length;
    std::memcpy(buffer, word, (size_t)position);
    buffer[position] = entry_error_marker;
    std::memcpy(buffer + position + 1, word + position, (size_t)(length - position));
    message_begin();
    out_text("error: ");
    for (const char *p = buffer; *p; p++)
        if (*p == entry_error_marker)
            out_marker();
        else
            out_char(*p);
    out_char('\n');
    message_end();
}

namespace {
enum EntryState { integer_part, fraction_part, exponent_part };

struct Entry {
    EntryState state = integer_part;
    int16_t mantissa_sign = sign_plus;
    bool exponent_negative = false;
    bool exponent_sign_allowed = false;  // right after the E
    int digit_index = 0;
    int integer_digits = 0;
    // Stays 0 while every digit so far is 0, which tells a zero mantissa from a nonzero one.
    int digit_sum = 0;
    int32_t exponent_value = 0;
    int exponent_digits = 0;
};
}  // namespace

// Stores one mantissa digit in W0; false when the precision is exhausted.
static bool store_digit(Entry &e, int digit) {
    if (e.digit_index >= precision) return false;
    W0.digits[e.digit_index++] = (int16_t)digit;
    e.digit_sum += digit;
    return true;
}

// Reads one character; false when it is an error at this place.
static bool read_char(Entry &e, char c) {
    bool digit = c >= '0' && c <= '9';
    switch (e.state) {
    case integer_part:
        if (digit) {
            if (!store_digit(e, c - '0')) return false;
            e.integer_digits++;
            return true;
        }
        if (c == '.') {
            e.state = fraction_part;
            return true;
        }
        if (c == 'E') {
            // E5 gets the mantissa 1 and reads as 1E5, while 0E5 is refused at its E.
            if (e.digit_index == 0) {
                if (!store_digit(e, 1)) return false;
                e.integer_digits++;
            } else if (e.digit_sum == 0) {
                return false;
            }
            e.state = exponent_part;
            e.exponent_sign_allowed = true;
            return true;
        }
        return false;
    case fraction_part:
        if (digit) return store_digit(e, c - '0');
        if (c == 'E' && e.digit_sum > 0) {
            e.state = exponent_part;
            e.exponent_sign_allowed = true;
            return true;
        }
        return false;
    case exponent_part:
        if ((c == '+' || c == '-') && e.exponent_sign_allowed) {
            e.exponent_negative = c == '-';
            e.exponent_sign_allowed = false;
            return true;
        }
        e.exponent_sign_allowed = false;
        // Nine digits keep the value at 999999999 or less, inside int32_t; leading zeros use up
        // places too.
        if (digit && e.exponent_digits < 9) {
            e.exponent_value = e.exponent_value * 10 + (c - '0');
            e.exponent_digits++;
            return true;
        }
        return false;
    }
    return false;
}

int parse_number(const char *word) {
    work_clear(0);
    Entry e;
    int i = 0;
    if (word[0] == '-') {
        e.mantissa_sign = sign_minus;
        i = 1;
    } else if (word[0] == '+') {
        i = 1;
    }
    for (; word[i]; i++)
        if (!read_char(e, word[i])) {
            print_entry_error(word, i + 1);
            return 0;
        }
    if (e.exponent_negative) e.exponent_value = -e.exponent_value;
    if (e.digit_sum == 0) {
        work_clear(0);
        return 1;
    }
    // The point stands before the first stored digit, so the integer digits add to the exponent:
    // 12.5E-3 stores 1 2 5 with exponent -3 + 2 = -1, that is 0.125 times 10^-1 = 0.0125.
    W0.exponent = wrap_add(e.exponent_value, e.integer_digits);
    W0.sign = e.mantissa_sign;
    W0.count = (int16_t)e.digit_index;
    return work_normalize(0);
}

int enter_number(const char *word) {
    if (!parse_number(word)) return 0;
    // stack_top moves only after both calls have succeeded, so a bad word adds no entry.
    if (!stack_push_check()) return 0;
    stack_top++;
    work_to_stack(0, stack_top);
    return 1;
}
