#include "finance/tvm_commands.h"

#include "arith/number.h"
#include "finance/tvm_solve.h"
#include "platform/console.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "store/record_file.h"

// The letters of the two modes, indexed by the flag.
static const char cd_letters[] = "CD";
static const char be_letters[] = "BE";

// Largest frequency kept: CF and PF are signed 16-bit settings.
constexpr int32_t frequency_limit = 32767;

// Puts CF, PF, cd_mode and be_mode back to their start-up values.
static void tvm_reset_settings() {
    const Settings start;
    CF = start.CF;
    PF = start.PF;
    cd_mode = start.cd_mode;
    be_mode = start.be_mode;
}

void tvm_command(int32_t variable) {
    // A typed number that is gone again (5 DROP N, or 12 CF N where CF took
    // it) leaves nothing to store: the flag is stale, so clear it and solve,
    // as the key does without a fresh number. Left set, it would make the
    // next key store the solved value into another variable.
    if (number_entered == 1 && stack_top < 0) number_entered = 0;
    if (number_entered != 1) {
        tvm_solve(variable);
        return;
    }
    if (!record_reserve(register_file, variable)) return;
    work_from_stack(stack_top, 0);
    stack_top--;
    work_to_register(0, variable);
    number_entered = 0;
}

void command_n() { tvm_command(reg_n); }
void command_i() { tvm_command(reg_i); }
void command_pv() { tvm_command(reg_pv); }
void command_pmt() { tvm_command(reg_pmt); }
void command_fv() { tvm_command(reg_fv); }

// Pops the integer part of the top's magnitude into a frequency setting. A
// value above 32767 would read as negative (or, past 2^32, as something
// else entirely) in 16 bits: it is refused and stays on the stack.
static void set_frequency(int16_t *setting) {
    if (stack_top < 0) return;
    const uint8_t *r = record_fetch(stack_file, stack_top);
    int32_t exponent = record_exponent(r);
    int count = record_count(r);
    if (count > 0 && exponent > 5) {
        (void)fail(msg_argument_invalid);
        return;
    }
    int32_t value = 0;
    for (int32_t i = 0; count > 0 && i < exponent; i++)
        value = value * 10 + (i < count ? r[record_digits_offset + i] : 0);
    if (value > frequency_limit) {
        (void)fail(msg_argument_invalid);
        return;
    }
    *setting = (int16_t)pop_integer();
}

void command_cf() { set_frequency(&CF); }
void command_pf() { set_frequency(&PF); }

static void print_modes() { out_format("** %c%c **\n", cd_letters[cd_mode], be_letters[be_mode]); }

void command_cd() {
    cd_mode = (int16_t)(cd_mode ? 0 : 1);
    print_modes();
}

void command_be() {
    be_mode = (int16_t)(be_mode ? 0 : 1);
    print_modes();
}

void command_clrf() {
    if (!record_reserve(register_file, reg_fv)) return;
    work_clear(0);
    for (int32_t r = reg_n; r <= reg_fv; r++) work_to_register(0, r);
    tvm_reset_settings();
    out_format("** %c%c CF=%i PF=%i **\n", cd_letters[cd_mode], be_letters[be_mode], (int)CF, (int)PF);
}
