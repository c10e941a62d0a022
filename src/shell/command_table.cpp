#include "shell/command_table.h"

#include <cstdint>
#include <strings.h>

#include "calendar/calendar_commands.h"
#include "calendar/time_commands.h"
#include "commands/function_commands.h"
#include "commands/operator_commands.h"
#include "commands/register_commands.h"
#include "commands/setting_commands.h"
#include "commands/stack_commands.h"
#include "commands/undo_commands.h"
#include "finance/tvm_commands.h"

const Command command_table[] = {
    {"+", command_add},
    {"-", command_subtract},
    {"*", command_multiply},
    {"/", command_divide},
    {"^", command_power},
    {"%", command_percent},
    {"ABS", command_abs},
    {"SQRT", command_sqrt},
    {"SQR", command_sqr},
    {"\\", command_reciprocal},
    {"FACT", command_fact},
    {"INT", command_int},
    {"FRACT", command_fract},
    {"MOD", command_mod},
    {"SIN", command_sin},
    {"ASIN", command_asin},
    {"COS", command_cos},
    {"ACOS", command_acos},
    {"TAN", command_tan},
    {"ATAN", command_atan},
    {"LOG", command_log},
    {"EXP10", command_exp10},
    {"LN", command_ln},
    {"EXPE", command_expe},
    {"PI", command_pi},
    {"E", command_e},
    {"CHS", command_chs},
    {"SCI", command_sci},
    {"FIX", command_fix},
    {"PREC", command_prec},
    {"CLST", command_clst},
    {"CLRG", command_clrg},
    {"CLS", command_cls},
    {"STO", command_sto},
    {"RCL", command_rcl},
    {"DUP", command_dup},
    {"DROP", command_drop},
    {"SWAP", command_swap},
    {"ROT", command_rot},
    {"OVER", command_over},
    {"PICK", command_pick},
    {"ROLL", command_roll},
    {"CLRF", command_clrf},
    {"N", command_n},
    {"I", command_i},
    {"PV", command_pv},
    {"PMT", command_pmt},
    {"FV", command_fv},
    {"CF", command_cf},
    {"PF", command_pf},
    {"CD", command_cd},
    {"BE", command_be},
    {"JDN", command_jdn},
    {"DOW", command_dow},
    {"DATE", command_date},
    {"HMS", command_hms},
    {"HRS", command_hrs},
    {"VIEW", command_view},
    {"SHOWS", command_shows},
    {"STOM", command_stom},
    {"RCLM", command_rclm},
    // Beyond the 61 keys of the calculator.
    {"UNDO", command_undo},
    {"REDO", command_redo},
    {"LASTX", command_lastx},
    {"DEPTH", command_depth},
    {"ENG", command_eng},
    {"SINH", command_sinh},
    {"COSH", command_cosh},
    {"TANH", command_tanh},
    {"ASINH", command_asinh},
    {"ACOSH", command_acosh},
    {"ATANH", command_atanh},
    {"COMB", command_comb},
    {"PERM", command_perm},
    {"GCD", command_gcd},
    {"LCM", command_lcm},
};

const int command_count = sizeof command_table / sizeof command_table[0];
// The 61 keys of the calculator come first, in their order, then the added commands.
static_assert(sizeof command_table / sizeof command_table[0] >= 61);

// The names hashed (case folded) into an open-addressed table of row
// numbers, built on the first lookup: a word costs one hash and usually one
// comparison instead of a pass over every row. Names are distinct, so the
// row found is the one a search in table order finds.
namespace {
constexpr int hash_slots = 256;  // a power of two, over four times the rows
static_assert(hash_slots >= 2 * (int)(sizeof command_table / sizeof command_table[0]));

constexpr int max_name_length = (int)sizeof(Command{}.name) - 1;

// The hash of a word of at most max_name_length characters, folded to upper
// case; false for a longer word, which names no command.
bool name_hash(const char *word, unsigned &hash) {
    unsigned h = 0;
    for (int i = 0; word[i] != '\0'; i++) {
        if (i >= max_name_length) return false;
        unsigned char c = (unsigned char)word[i];
        if (c >= 'a' && c <= 'z') c = (unsigned char)(c - 'a' + 'A');
        h = h * 31u + c;
    }
    hash = (h ^ (h >> 7)) & (hash_slots - 1);
    return true;
}

struct NameIndex {
    int16_t row[hash_slots];  // -1 for an empty slot
    NameIndex() {
        for (int16_t &r : row) r = -1;
        for (int i = 0; i < command_count; i++) {
            unsigned h = 0;
            (void)name_hash(command_table[i].name, h);
            while (row[h] >= 0) h = (h + 1) & (hash_slots - 1);
            row[h] = (int16_t)i;
        }
    }
};
}  // namespace

CommandHandler find_command(const char *word) {
    static const NameIndex index;
    unsigned h = 0;
    if (!name_hash(word, h)) return nullptr;
    for (; index.row[h] >= 0; h = (h + 1) & (hash_slots - 1)) {
        const Command &c = command_table[index.row[h]];
        if (strcasecmp(c.name, word) == 0) return c.handler;
    }
    return nullptr;
}
