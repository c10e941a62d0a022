// The number model: a number is zero or sign x 0.d1 d2 ... dn x 10^exponent.
// Arithmetic happens in three in-memory work registers W0, W1, W2; the stack
// and the registers exist only as NumberRecords in two record files, and the
// moves here copy numbers between the two forms.
#pragma once
#include <cstdint>

#include "platform/settings.h"
#include "store/record_file.h"

constexpr int max_precision = 1075;
constexpr int max_work_digits = max_precision + 9;          // 1084
constexpr int max_buffer_digits = 2 * max_work_digits + 5;  // 2173
constexpr int32_t max_exponent = 1000000000;
constexpr int32_t min_exponent = -999999998;
// A product's or quotient's exponent before normalisation, which may still
// lower it by one: above this it overflows whatever its digits.
constexpr int64_t max_unnormalized_exponent = (int64_t)max_exponent + 1;
constexpr uint16_t number_record_size = 8 + max_precision;  // 1083

constexpr int16_t sign_zero = ' ';
constexpr int16_t sign_plus = '+';
constexpr int16_t sign_minus = '-';

struct WorkRegister {
    int32_t exponent;
    int16_t sign;                       // ' ', '+' or '-'
    int16_t count;                      // digit positions in use
    int16_t digits[max_buffer_digits];  // one decimal digit per word, most significant first
};

// An intermediate value of an elementary function, held at most work_digits long.
struct SavedNumber {
    int32_t exponent;
    int16_t sign;
    int16_t count;
    int16_t digits[max_work_digits];
};

// Byte layout of a NumberRecord inside a record (little-endian):
// int32 exponent at 0, int16 sign at 4, int16 count at 6, digit bytes from 8.
int32_t record_exponent(const uint8_t *record);
int16_t record_sign(const uint8_t *record);
int16_t record_count(const uint8_t *record);
void record_set_header(uint8_t *record, int32_t exponent, int16_t sign, int16_t count);
constexpr int record_digits_offset = 8;

extern WorkRegister W0, W1, W2;    // the three work registers, numbered 0, 1 and 2
extern RecordFile *stack_file;     // STACK.VAR: record k is stack entry k from the bottom
extern RecordFile *register_file;  // REG.VAR: record k is register k
// The stack depth (stack_top, -1 when empty) and the entry flag
// (number_entered) are settings of the run: platform/settings.h.

WorkRegister &work_register(int k);

void work_clear(int k);
void saved_clear(SavedNumber *s);
void work_from_stack(int32_t i, int k);
void work_from_register(int32_t i, int k);
// Wk = the NumberRecord at `record` (a copy kept in memory), as a load from a file.
void work_from_record_bytes(const uint8_t *record, int k);
void work_to_stack(int k, int32_t i);
void work_to_register(int k, int32_t i);
void work_copy(int from, int to);
void work_save(int k, SavedNumber *s);
void work_restore(const SavedNumber *s, int k);
void saved_copy(const SavedNumber *from, SavedNumber *to);
void work_set_integer(int k, int32_t n);
void saved_set_integer(SavedNumber *s, int32_t n);
[[nodiscard]] int work_normalize(int k);

// The integer part of the top's magnitude, modulo 2^32 as a signed value;
// -1 on an empty stack. The stack is left as it is.
int32_t top_integer();

// Pops the top of the stack and returns top_integer of it; -1 and nothing
// popped on an empty stack. The popped number was a count, a setting, a
// register or a day number, so it is used up: number_entered becomes 0.
int32_t pop_integer();

// Writes a zero number straight into a record, zeroing the first
// `precision` digit bytes.
void record_store_zero(uint8_t *record);

// Makes room for one more stack entry (record stack_top + 1); prints a message
// and returns 0 when the stack file cannot grow.
[[nodiscard]] int stack_push_check();

// 32-bit exponent arithmetic that wraps modulo 2^32 on purpose.
inline int32_t wrap_add(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
inline int32_t wrap_sub(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }

// A stored number is sound when it is zero (count 0, sign ' ') or has a sign
// '+' or '-', 1 to 1075 digits, each 0 to 9 and the first not 0, and an
// exponent within min_exponent ... max_exponent. The moves from records to work registers
// and pop_integer load a record that is not sound (a damaged file, or one
// changed by another process) as zero, tell its file (whose check then
// prints "** Disk error on NAME: damaged record **") and store nothing
// more until record_damage_take: the command that met it fails.
bool record_is_sound(const uint8_t *record);

// 1 when a damaged record was met since the last call; clears the note.
bool record_damage_take();

// Debug check of a work register's invariants: digits 0..9 in use, zeros after.
bool work_is_normal(int k);
