// The settings of a run, in one struct with their start-up values written
// once: the precision and the working lengths that follow from it, the
// display mode and decimals, the financial settings CF PF CD BE, the entry
// flag and the stack depth. There is one instance, `settings`; a snapshot
// of the whole state a command can change besides the two record files is
// a plain copy of it (`Settings saved = settings; ... settings = saved;`),
// and `settings = Settings{}` starts a run afresh.
//
// The code reads and writes each setting through the short name bound to it
// below (`precision`, `stack_top`, ...), which is the field itself.
#pragma once
#include <cstdint>

struct Settings {
    // Significant digits kept in stored numbers: 3 ... 1075.
    int16_t precision = 18;
    // Digits of a work register: nine guard digits more.
    int16_t work_digits = (int16_t)(precision + 9);
    // Digit positions a work register uses: room for a full product.
    int16_t buffer_digits = (int16_t)(2 * work_digits + 5);
    // Smallest and largest exponent shown in fixed notation.
    int16_t fix_min_exponent = (int16_t)(precision - 1077);
    int16_t fix_max_exponent = 1080;

    // 1: always scientific notation (SCI); 2: always engineering notation
    // (ENG); 0: fixed where the exponent allows, else scientific.
    int16_t sci_mode = 0;
    // Decimals in fixed notation (FIX).
    int16_t fix_decimals = 2;

    // Compounding and payment periods per year.
    int16_t CF = 1;
    int16_t PF = 1;
    // 1: discrete compounding (D), 0: continuous (C).
    int16_t cd_mode = 1;
    // 1: payments at the end of each period (E), 0: at the beginning (B).
    int16_t be_mode = 1;

    // 1 while the top of the stack is a number just typed: set by the
    // command loop after each number word, read by the time-value-of-money
    // keys (store rather than solve). A command that uses the number up
    // clears it: the keys themselves, VIEW and SHOWS, and every pop_integer
    // that pops (a count, a setting, a register or a day number).
    int16_t number_entered = 0;
    // Index of the top stack record, -1 when the stack is empty.
    int32_t stack_top = -1;

    friend bool operator==(const Settings &, const Settings &) = default;
};

extern Settings settings;

inline int16_t &precision = settings.precision;
inline int16_t &work_digits = settings.work_digits;
inline int16_t &buffer_digits = settings.buffer_digits;
inline int16_t &fix_min_exponent = settings.fix_min_exponent;
inline int16_t &fix_max_exponent = settings.fix_max_exponent;
inline int16_t &sci_mode = settings.sci_mode;
inline int16_t &fix_decimals = settings.fix_decimals;
inline int16_t &CF = settings.CF;
inline int16_t &PF = settings.PF;
inline int16_t &cd_mode = settings.cd_mode;
inline int16_t &be_mode = settings.be_mode;
inline int16_t &number_entered = settings.number_entered;
inline int32_t &stack_top = settings.stack_top;
