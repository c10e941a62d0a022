#include "arith/number.h"

#include <cassert>
#include <cstring>

#include "arith/precision.h"
#include "platform/messages.h"

WorkRegister W0, W1, W2;
RecordFile *stack_file = nullptr;
RecordFile *register_file = nullptr;

WorkRegister &work_register(int k) {
    assert(k >= 0 && k <= 2);
    return k == 0 ? W0 : k == 1 ? W1 : W2;
}

int32_t record_exponent(const uint8_t *r) {
    return (int32_t)((uint32_t)r[0] | (uint32_t)r[1] << 8 | (uint32_t)r[2] << 16 | (uint32_t)r[3] << 24);
}
int16_t record_sign(const uint8_t *r) { return (int16_t)(r[4] | r[5] << 8); }
int16_t record_count(const uint8_t *r) { return (int16_t)(r[6] | r[7] << 8); }

void record_set_header(uint8_t *r, int32_t exponent, int16_t sign, int16_t count) {
    uint32_t e = (uint32_t)exponent;
    for (int i = 0; i < 4; i++) r[i] = (uint8_t)(e >> (8 * i));
    r[4] = (uint8_t)sign, r[5] = (uint8_t)((uint16_t)sign >> 8);
    r[6] = (uint8_t)count, r[7] = (uint8_t)((uint16_t)count >> 8);
}

// Zeroes digit positions from..limit-1 of a work register.
static void zero_digits(WorkRegister &w, int from, int limit) {
    if (from < limit) std::memset(w.digits + from, 0, (size_t)(limit - from) * sizeof w.digits[0]);
}

static void make_zero(WorkRegister &w) {
    w.exponent = 0;
    w.sign = sign_zero;
    w.count = 0;
    zero_digits(w, 0, clear_digits);
}

void work_clear(int k) { make_zero(work_register(k)); }

void saved_clear(SavedNumber *s) {
    std::memset(s->digits, 0, (size_t)(s->count > work_digits ? s->count : work_digits) * sizeof s->digits[0]);
    s->exponent = 0;
    s->sign = sign_zero;
    s->count = 0;
}

static bool damage_seen = false;

// The fields before the digits: zero, or a sign, 1 to 1075 digits and an
// exponent in range.
static bool record_header_sound(const uint8_t *r) {
    int16_t count = record_count(r);
    int16_t sign = record_sign(r);
    if (count == 0) return sign == sign_zero;
    if (count < 0 || count > max_precision) return false;
    if (sign != sign_plus && sign != sign_minus) return false;
    int32_t exponent = record_exponent(r);
    return exponent >= min_exponent && exponent <= max_exponent;
}

// 1 when one of the n digit bytes is above 9. Eight bytes at a time: a byte
// is above 9 exactly when adding 0x76 to it sets its high bit (the bytes of
// a sound record are below 0x80, so no sum carries into the next byte), and
// a byte of 0x80 or more has its high bit set already.
static bool digits_damaged(const uint8_t *d, int n) {
    uint64_t high = 0;
    int j = 0;
    for (; j + 8 <= n; j += 8) {
        uint64_t v;
        std::memcpy(&v, d + j, 8);
        high |= v | ((v & 0x7f7f7f7f7f7f7f7fULL) + 0x7676767676767676ULL);
    }
    for (; j < n; j++) high |= d[j] > 9 ? 0x80 : 0;
    return (high & 0x8080808080808080ULL) != 0;
}

// A stored number is normalised: its first digit is never 0 (a zero is
// stored with count 0). A record of zero digits under a non-zero count
// would pass every zero test of the kernels and divide by it.
bool record_is_sound(const uint8_t *r) {
    if (!record_header_sound(r)) return false;
    int16_t count = record_count(r);
    const uint8_t *d = r + record_digits_offset;
    return count == 0 || (d[0] != 0 && !digits_damaged(d, count));
}

// A record that is no number is never loaded: the load gives zero, the file
// is told (its check reports the damage) and no number is stored until the
// command loop has taken the note.
static void note_damage(RecordFile *file) {
    record_note_damage(file);
    damage_seen = true;
}

bool record_damage_take() {
    bool seen = damage_seen;
    damage_seen = false;
    return seen;
}

// Wk = the record at r. A record that is no number loads as zero; one read
// from a file (file not nullptr) is noted as damage there.
static void load_record(const uint8_t *r, RecordFile *file, int k) {
    WorkRegister &w = work_register(k);
    int16_t count = record_count(r);
    if (!record_is_sound(r)) {
        if (file) note_damage(file);
        count = 0;
    }
    if (count <= 0) {
        make_zero(w);
        return;
    }
    int n = count < buffer_digits ? count : buffer_digits;
    if (n > max_precision) n = max_precision;
    w.exponent = record_exponent(r);
    w.sign = record_sign(r);
    w.count = (int16_t)n;
    const uint8_t *d = r + record_digits_offset;
    for (int j = 0; j < n; j++) w.digits[j] = d[j];
    zero_digits(w, n, clear_digits);
}

void work_from_stack(int32_t i, int k) { load_record(record_fetch(stack_file, i), stack_file, k); }
void work_from_register(int32_t i, int k) { load_record(record_fetch(register_file, i), register_file, k); }
void work_from_record_bytes(const uint8_t *r, int k) { load_record(r, nullptr, k); }

void record_store_zero(uint8_t *r) {
    record_set_header(r, 0, sign_zero, 0);
    std::memset(r + record_digits_offset, 0, (size_t)precision);
}

static void work_to_record(int k, RecordFile *file, int32_t i) {
    if (damage_seen) return;  // the command is failing: nothing it computed is kept
    const WorkRegister &w = work_register(k);
    uint8_t *r = record_fetch_for_change(file, i);
    int n = w.count < precision ? w.count : precision;
    uint8_t *d = r + record_digits_offset;
    for (int j = 0; j < n; j++) d[j] = (uint8_t)w.digits[j];
    if (n < precision) std::memset(d + n, 0, (size_t)(precision - n));
    while (n > 0 && d[n - 1] == 0) n--;
    if (n <= 0) {
        record_store_zero(r);
        return;
    }
    record_set_header(r, w.exponent, w.sign, (int16_t)n);
}

void work_to_stack(int k, int32_t i) { work_to_record(k, stack_file, i); }
void work_to_register(int k, int32_t i) { work_to_record(k, register_file, i); }

void work_copy(int from, int to) {
    const WorkRegister &a = work_register(from);
    WorkRegister &b = work_register(to);
    if (&a == &b) {
        // Copying a register onto itself still cuts it to work_digits.
        if (b.count > work_digits) {
            zero_digits(b, work_digits, b.count);
            b.count = work_digits;
        }
        return;
    }
    if (a.count <= 0) {
        make_zero(b);
        return;
    }
    int n = a.count < work_digits ? a.count : work_digits;
    b.exponent = a.exponent;
    b.sign = a.sign;
    b.count = (int16_t)n;
    std::memcpy(b.digits, a.digits, (size_t)n * sizeof b.digits[0]);
    zero_digits(b, n, clear_digits);
}

void work_save(int k, SavedNumber *s) {
    const WorkRegister &w = work_register(k);
    int old = s->count;
    if (w.count <= 0) {
        saved_clear(s);
        return;
    }
    int n = w.count < work_digits ? w.count : work_digits;
    s->exponent = w.exponent;
    s->sign = w.sign;
    s->count = (int16_t)n;
    std::memcpy(s->digits, w.digits, (size_t)n * sizeof s->digits[0]);
    if (old > n) std::memset(s->digits + n, 0, (size_t)(old - n) * sizeof s->digits[0]);
}

void work_restore(const SavedNumber *s, int k) {
    WorkRegister &w = work_register(k);
    if (s->count <= 0) {
        make_zero(w);
        return;
    }
    int n = s->count < buffer_digits ? s->count : buffer_digits;
    w.exponent = s->exponent;
    w.sign = s->sign;
    w.count = (int16_t)n;
    std::memcpy(w.digits, s->digits, (size_t)n * sizeof w.digits[0]);
    zero_digits(w, n, clear_digits);
}

void saved_copy(const SavedNumber *from, SavedNumber *to) {
    if (from == to) return;
    int old = to->count;
    if (from->count <= 0) {
        saved_clear(to);
        return;
    }
    int n = from->count < work_digits ? from->count : work_digits;
    to->exponent = from->exponent;
    to->sign = from->sign;
    to->count = (int16_t)n;
    std::memcpy(to->digits, from->digits, (size_t)n * sizeof to->digits[0]);
    if (old > n) std::memset(to->digits + n, 0, (size_t)(old - n) * sizeof to->digits[0]);
}

// Writes the decimal digits of 0 < n <= 2147483647 into digits; returns their number.
static int integer_digits(uint32_t n, int16_t *digits) {
    uint32_t d = 1000000000;
    while (d > n) d /= 10;
    int count = 0;
    for (; d > 0; d /= 10) {
        digits[count++] = (int16_t)(n / d);
        n %= d;
    }
    return count;
}

void work_set_integer(int k, int32_t n) {
    WorkRegister &w = work_register(k);
    if (n == 0) {
        make_zero(w);
        return;
    }
    assert(n != INT32_MIN);
    w.sign = n < 0 ? sign_minus : sign_plus;
    int count = integer_digits(n < 0 ? (uint32_t)-n : (uint32_t)n, w.digits);
    w.count = (int16_t)count;
    w.exponent = count;
    zero_digits(w, count, clear_digits);
}

void saved_set_integer(SavedNumber *s, int32_t n) {
    assert(n != 0 && n != INT32_MIN);
    int old = s->count;
    s->sign = n < 0 ? sign_minus : sign_plus;
    int count = integer_digits(n < 0 ? (uint32_t)-n : (uint32_t)n, s->digits);
    s->count = (int16_t)count;
    s->exponent = count;
    if (old > count) std::memset(s->digits + count, 0, (size_t)(old - count) * sizeof s->digits[0]);
}

int work_normalize(int k) {
    WorkRegister &w = work_register(k);
    int count = w.count;
    int f = 0;
    while (f < count && w.digits[f] == 0) f++;
    if (f >= count) {
        make_zero(w);
        return 1;
    }
    int e = count < f + work_digits ? count : f + work_digits;
    int l = e - 1;
    while (w.digits[l] == 0) l--;
    int new_count = l - f + 1;
    if (f > 0) {
        std::memmove(w.digits, w.digits + f, (size_t)new_count * sizeof w.digits[0]);
        w.exponent = wrap_sub(w.exponent, f);
    }
    zero_digits(w, new_count, count > clear_digits ? count : clear_digits);
    w.count = (int16_t)new_count;
    if (w.exponent > max_exponent) return fail(msg_overflow);
    if (w.exponent < min_exponent) make_zero(w);
    return 1;
}

int32_t top_integer() {
    if (stack_top < 0) return -1;
    const uint8_t *r = record_fetch(stack_file, stack_top);
    int32_t exponent = record_exponent(r);
    int count = record_count(r);
    if (!record_is_sound(r)) {
        note_damage(stack_file);
        count = 0;
    }
    uint32_t v = 0;
    // Past the stored digits every position multiplies by ten, and 10^32 is a
    // multiple of 2^32: more than 31 such positions leave 0 modulo 2^32.
    if (exponent > 0 && exponent - count < 32) {
        const uint8_t *d = r + record_digits_offset;
        for (int32_t i = 0; i < exponent; i++) v = v * 10u + (i < count ? d[i] : 0u);
    }
    return (int32_t)v;
}

int32_t pop_integer() {
    if (stack_top < 0) return -1;
    int32_t v = top_integer();
    stack_top--;
    number_entered = 0;
    return v;
}

int stack_push_check() { return record_reserve(stack_file, stack_top + 1); }

bool work_is_normal(int k) {
    const WorkRegister &w = work_register(k);
    if (w.count < 0 || w.count > max_buffer_digits) return false;
    for (int i = 0; i < w.count; i++)
        if (w.digits[i] < 0 || w.digits[i] > 9) return false;
    for (int i = w.count; i < clear_digits; i++)
        if (w.digits[i] != 0) return false;
    return true;
}
