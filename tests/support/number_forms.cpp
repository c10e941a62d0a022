/*
 * Moves numbers between text and the calculator's registers, records and stack so that tests can
 * compare plain strings. Typed numbers go through the program's own number entry, while
 * make_register fills a register directly, digit by digit. On the way back the register and record
 * forms share model_form for their non-zero values. The helpers that read the stack load each
 * entry into W0 first, so what W0 held before is lost.
 */
#include "support/number_forms.h"

#include <gtest/gtest.h>

#include "arith/precision.h"
#include "io/number_entry.h"
#include "support/scoped_settings.h"

bool enter_w0(const std::string &typed) { return parse_number(typed.c_str()) == 1; }

bool enter_operands(const std::string &y, const std::string &x) {
    if (!enter_w0(y)) return false;
    // Entry leaves its result in W0, so y has to be copied away before x is parsed over it.
    work_copy(0, 1);
    return enter_w0(x);
}

bool push_number(const std::string &typed) { return enter_number(typed.c_str()) == 1; }

WorkRegister make_register(const std::string &digits, int32_t exponent, int16_t sign) {
    // The empty braces zero every digit position, so those past count read as 0.
    WorkRegister w{};
    w.exponent = exponent;
    w.sign = sign;
    w.count = (int16_t)digits.size();
    for (size_t i = 0; i < digits.size(); i++) w.digits[i] = (int16_t)(digits[i] - '0');
    return w;
}

void set_register(int k, const std::string &digits, int32_t exponent, int16_t sign) {
    work_register(k) = make_register(digits, exponent, sign);
}

// Sign, digits and exponent in the number model's text form.
static std::string model_form(int16_t sign, const std::string &digits, int32_t exponent) {
    // Digits "125" with exponent 2 and sign_minus give "-0.125e2". Any sign other than sign_minus
    // prints as positive.
    return (sign == sign_minus ? "-0." : "0.") + digits + "e" + std::to_string(exponent);
}

std::string register_form(const WorkRegister &w) {
    if (w.count == 0) return w.sign == sign_zero ? "0" : std::string("0 with sign ") + (char)w.sign;
    std::string digits;
    for (int i = 0; i < w.count; i++) digits += (char)('0' + w.digits[i]);
    return model_form(w.sign, digits, w.exponent);
}

std::string register_form(int k) { return register_form(work_register(k)); }

std::string stored_form(int k) {
    const WorkRegister &w = work_register(k);
    // Digits past precision are dropped without rounding, and only then are trailing zeros
    // removed: at precision 3 the digits 1204 become 120 and print as 12.
    int n = w.count < precision ? w.count : precision;
    while (n > 0 && w.digits[n - 1] == 0) n--;
    // When no non-zero digit remains, the result is "0" whatever the sign and exponent.
    if (n == 0) return "0";
    std::string digits;
    for (int i = 0; i < n; i++) digits += (char)('0' + w.digits[i]);
    return model_form(w.sign, digits, w.exponent);
}

std::string digits_of(int k) { return digit_positions(k, work_register(k).count); }

std::string digit_positions(int k, int n) {
    const WorkRegister &w = work_register(k);
    std::string s;
    for (int i = 0; i < n; i++) s += (char)('0' + w.digits[i]);
    return s;
}

std::string record_form(const uint8_t *record) {
    int count = record_count(record);
    int16_t sign = record_sign(record);
    if (count == 0) {
        bool canonical = record_exponent(record) == 0 && sign == sign_zero;
        return canonical ? "0" : "zero with exponent " + std::to_string(record_exponent(record));
    }
    std::string digits;
    for (int k = 0; k < count; k++) digits += (char)('0' + record[record_digits_offset + k]);
    std::string form = model_form(sign, digits, record_exponent(record));
    // model_form would show an unknown sign as positive, so a leading "?" marks it.
    return sign == sign_minus || sign == sign_plus ? form : "?" + form;
}

std::string stack_record_form(int32_t i) { return record_form(record_fetch(stack_file, i)); }

std::string stored_of(const std::string &typed) {
    // Created before the entry so that the message of a refusal is there to report.
    CapturedOutput message;
    if (!enter_w0(typed)) {
        ADD_FAILURE() << "number entry refused " << typed << ": " << message.text;
        return "refused: " + message.text;
    }
    return stored_form(0);
}

std::string top_stored() {
    if (stack_top < 0) return "(empty)";
    work_from_stack(stack_top, 0);
    return stored_form(0);
}

std::vector<std::string> stack_snapshot() {
    std::vector<std::string> s;
    // stack_top is the index of the top entry and negative for an empty stack, which gives an
    // empty list.
    for (int32_t i = 0; i <= stack_top; i++) {
        work_from_stack(i, 0);
        s.push_back(stored_form(0));
    }
    return s;
}
