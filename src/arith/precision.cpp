#include "arith/precision.h"

#include "arith/number.h"

int16_t precision = 18;
int16_t work_digits = 27;
int16_t buffer_digits = 59;
int16_t fix_min_exponent = 18 - 1077;
int16_t fix_max_exponent = 1080;
int16_t clear_digits = 59;

void set_precision(int16_t p) {
    precision = p;
    work_digits = (int16_t)(p + 9);
    buffer_digits = (int16_t)(2 * work_digits + 5);
    if (buffer_digits > clear_digits) clear_digits = buffer_digits;
}

void command_prec() {
    if (stack_top < 0) return;
    int32_t p = pop_integer();
    set_precision(p >= 3 && p <= max_precision ? (int16_t)p : 18);
    fix_min_exponent = (int16_t)(precision - 1077);
}
