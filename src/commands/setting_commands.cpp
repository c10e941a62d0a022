#include "commands/setting_commands.h"

#include "arith/number.h"
#include "arith/precision.h"
#include "platform/console.h"
#include "platform/messages.h"

void command_prec() {
    if (stack_top < 0) return;
    int32_t p = pop_integer();
    set_precision(p >= 3 && p <= max_precision ? (int16_t)p : 18);
    fix_min_exponent = (int16_t)(precision - 1077);
}

void command_sci() { sci_mode = 1; }
void command_eng() { sci_mode = 2; }

void command_fix() {
    if (stack_top >= 0) {
        // The decimals are the integer's low 16 bits; patterns that read as
        // negative would mean no sensible display, so they are refused, and
        // a refused FIX keeps the notation as well.
        if ((int16_t)top_integer() < 0) {
            (void)fail(msg_argument_invalid);
            return;
        }
        fix_decimals = (int16_t)pop_integer();
    }
    sci_mode = 0;
}

void command_cls() {
    if (!stdout_is_terminal) return;
    out_text("\x1b[H\x1b[2J");
}
