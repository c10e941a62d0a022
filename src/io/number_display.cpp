#include "io/number_display.h"

#include <cstdio>

#include "arith/add_subtract.h"
#include "arith/int_fract_round.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "platform/console.h"
#include "platform/messages.h"

char last_printed = '0';

void put_display_char(char c) {
    out_char(c);
    last_printed = c;
}

void put_display_sign(int16_t sign) { put_display_char(sign == sign_minus ? '-' : ' '); }

void print_exponent(int32_t e) {
    if (last_printed != ' ') out_char(' ');
    out_char('e');
    char text[16];
    std::snprintf(text, sizeof text, "%lld", (long long)e);
    out_text(text);
}

// Digit i of W0 as a character; positions past the count print as 0.
static char digit_char(int32_t i) { return (char)('0' + (i >= 0 && i < W0.count ? W0.digits[i] : 0)); }

static void display_scientific() {
    put_display_sign(W0.sign);
    put_display_char(digit_char(0));
    put_display_char('.');
    if (W0.count <= 1) {
        put_display_char('0');
    } else {
        for (int i = 1; i < W0.count; i++) {
            put_display_char(digit_char(i));
            if (i % 5 == 0) put_display_char(' ');
        }
    }
    print_exponent(wrap_sub(W0.exponent, 1));
}

// As scientific notation, with the exponent a multiple of three and one to
// three digits before the point; the digits after the point are grouped by
// five from the point. Zero shows as 0.0 e0.
static void display_engineering() {
    put_display_sign(W0.sign);
    int64_t e = W0.count > 0 ? (int64_t)W0.exponent - 1 : 0;
    int64_t eng = e >= 0 ? e / 3 * 3 : -((-e + 2) / 3) * 3;
    int lead = (int)(e - eng) + 1;
    for (int i = 0; i < lead; i++) put_display_char(digit_char(i));
    put_display_char('.');
    if (W0.count <= lead) {
        put_display_char('0');
    } else {
        for (int i = lead; i < W0.count; i++) {
            put_display_char(digit_char(i));
            if ((i - lead + 1) % 5 == 0) put_display_char(' ');
        }
    }
    print_exponent((int32_t)eng);
}

// Rounds W0 to fix_decimals decimals, halves away from zero.
static int round_to_decimals() {
    W0.exponent = wrap_add(W0.exponent, fix_decimals);
    work_clear(1);
    W1.count = 1;
    W1.digits[0] = 5;
    W1.sign = W0.sign;
    if (!work_add()) return 0;
    work_copy(2, 0);
    if (!work_integer_part()) return 0;
    W0.exponent = wrap_sub(W0.exponent, fix_decimals);
    return 1;
}

static void display_fixed() {
    if (!round_to_decimals()) return;
    int32_t E = W0.exponent;
    put_display_sign(W0.sign);
    if (E > 0) {
        for (int32_t i = 0; i < E; i++) {
            put_display_char(digit_char(i));
            int32_t rest = E - 1 - i;
            if (rest > 0 && rest % 3 == 0) put_display_char(',');
        }
        put_display_char('.');
        for (int32_t i = E; i < E + fix_decimals; i++) put_display_char(digit_char(i));
    } else if (fix_decimals > 0) {
        put_display_char('0');
        put_display_char('.');
        for (int32_t i = 0; i < -E; i++) put_display_char('0');
        for (int32_t i = 0; i < fix_decimals + E; i++) put_display_char(digit_char(i));
    } else {
        put_display_char(digit_char(0));
        put_display_char('.');
    }
}

void display_number() {
    last_printed = '0';
    if (sci_mode == 2)
        display_engineering();
    else if (sci_mode == 1 || W0.exponent < fix_min_exponent || W0.exponent > fix_max_exponent)
        display_scientific();
    else
        display_fixed();
}

// Plain scientific form: `lead` digits before the point, then the rest of
// the stored digits (a 0 when there are none), then the exponent.
static void plain_exponent_form(int lead, int64_t exponent) {
    if (W0.sign == sign_minus) out_char('-');
    for (int i = 0; i < lead; i++) out_char(digit_char(i));
    out_char('.');
    if (W0.count <= lead)
        out_char('0');
    else
        for (int i = lead; i < W0.count; i++) out_char(digit_char(i));
    char text[24];
    std::snprintf(text, sizeof text, "e%lld", (long long)exponent);
    out_text(text);
}

// Engineering form: the exponent a multiple of three, one to three digits
// before the point; zero is 0.0e0.
static void plain_engineering() {
    int64_t e = W0.count > 0 ? (int64_t)W0.exponent - 1 : 0;
    int64_t eng = e >= 0 ? e / 3 * 3 : -((-e + 2) / 3) * 3;
    plain_exponent_form((int)(e - eng) + 1, eng);
}

static void plain_fixed() {
    if (!round_to_decimals()) return;
    int32_t E = W0.exponent;
    if (W0.sign == sign_minus) out_char('-');
    if (E > 0) {
        for (int32_t i = 0; i < E; i++) out_char(digit_char(i));
    } else {
        out_char('0');
    }
    if (fix_decimals <= 0) return;
    out_char('.');
    if (E > 0) {
        for (int32_t i = E; i < E + fix_decimals; i++) out_char(digit_char(i));
    } else {
        for (int32_t i = 0; i < -E; i++) out_char('0');
        for (int32_t i = 0; i < fix_decimals + E; i++) out_char(digit_char(i));
    }
}

void display_number_plain() {
    if (sci_mode == 2)
        plain_engineering();
    else if (sci_mode == 1 || W0.exponent < fix_min_exponent || W0.exponent > fix_max_exponent)
        plain_exponent_form(1, (int64_t)W0.exponent - 1);
    else
        plain_fixed();
}
