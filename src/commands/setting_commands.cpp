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

void command_fix() {
    sci_mode = 0;
    if (stack_top < 0) return;
    // The decimals are the popped integer's low 16 bits; patterns that read
    // as negative would mean no sensible display, so they are refused.
    int32_t saved_top = stack_top;
    int16_t decimals = (int16_t)pop_integer();
    if (decimals < 0) {
        stack_top = saved_top;
        (void)fail(msg_argument_invalid);
        return;
    }
    fix_decimals = decimals;
}

void command_cls() {
    if (!stdout_is_terminal) return;
    out_text("\x1b[H\x1b[2J");
}
