// Speed of the arithmetic kernels and the moves at 18, 300 and 1075 digits:
// full-length products and quotients, a full-length number times or over a
// small integer (the series steps of the elementary functions), additions
// and subtractions with carries and borrows, the copies between work
// registers, SavedNumbers and records, and the digit<->limb conversions of a
// product's length (with AVX2 where the processor has it, and without).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include <unistd.h>

#include "arith/add_subtract.h"
#include "arith/divide.h"
#include "arith/limb_root.h"
#include "arith/limbs.h"
#include "arith/multiply.h"
#include "arith/number.h"
#include "arith/precision.h"
#include "platform/console.h"
#include "platform/test_hooks.h"
#include "store/record_file.h"

namespace {

// Full-length operands: digits of a fixed pseudo-random pattern, first digit non-zero.
WorkRegister full(int32_t exponent, uint32_t seed) {
    WorkRegister w{};
    w.exponent = exponent;
    w.sign = sign_plus;
    w.count = work_digits;
    uint32_t s = seed;
    for (int i = 0; i < work_digits; i++) {
        s = s * 1103515245u + 12345u;
        w.digits[i] = (int16_t)((s >> 16) % 10);
    }
    if (w.digits[0] == 0) w.digits[0] = 7;
    if (w.digits[work_digits - 1] == 0) w.digits[work_digits - 1] = 3;
    return w;
}

WorkRegister small(int32_t n) {
    WorkRegister w{};
    work_set_integer(0, n);
    w = W0;
    return w;
}

void run_binary(benchmark::State &state, int (*routine)(), const WorkRegister &y, const WorkRegister &x) {
    for (auto _ : state) {
        W0 = x;
        W1 = y;
        benchmark::DoNotOptimize(routine());
    }
}

// The register copies of the loop (W0 = x; W1 = y) alone, to subtract.
void BM_operand_reload(benchmark::State &state) {
    set_precision((int16_t)state.range(0));
    WorkRegister x = full(1, 1), y = full(1, 2);
    for (auto _ : state) {
        W0 = x;
        W1 = y;
        benchmark::ClobberMemory();
    }
    set_precision(18);
}

void BM_multiply_full(benchmark::State &state) {
    set_precision((int16_t)state.range(0));
    run_binary(state, work_multiply, full(1, 1), full(1, 2));
    set_precision(18);
}

void BM_multiply_by_small(benchmark::State &state) {
    set_precision((int16_t)state.range(0));
    run_binary(state, work_multiply, full(1, 1), small(997));
    set_precision(18);
}

void BM_divide_full(benchmark::State &state) {
    set_precision((int16_t)state.range(0));
    run_binary(state, work_divide, full(1, 1), full(1, 2));
    set_precision(18);
}

void BM_divide_by_small(benchmark::State &state) {
    set_precision((int16_t)state.range(0));
    run_binary(state, work_divide, full(1, 1), small(997));
    set_precision(18);
}

void BM_divide_by_two_limbs(benchmark::State &state) {
    set_precision((int16_t)state.range(0));
    run_binary(state, work_divide, full(1, 1), small(123456789));
    set_precision(18);
}

void BM_add_full(benchmark::State &state) {
    set_precision((int16_t)state.range(0));
    run_binary(state, work_add, full(1, 1), full(1, 2));
    set_precision(18);
}

void BM_add_shifted(benchmark::State &state) {
    set_precision((int16_t)state.range(0));
    run_binary(state, work_add, full(1, 1), full(-7, 2));
    set_precision(18);
}

void BM_subtract_full(benchmark::State &state) {
    set_precision((int16_t)state.range(0));
    run_binary(state, work_subtract, full(1, 1), full(1, 2));
    set_precision(18);
}

void BM_work_copy(benchmark::State &state) {
    set_precision((int16_t)state.range(0));
    W0 = full(1, 1);
    for (auto _ : state) {
        work_copy(0, 1);
        benchmark::ClobberMemory();
    }
    set_precision(18);
}

void BM_save_restore(benchmark::State &state) {
    set_precision((int16_t)state.range(0));
    W0 = full(1, 1);
    static SavedNumber s{};
    for (auto _ : state) {
        work_save(0, &s);
        work_restore(&s, 1);
        benchmark::ClobberMemory();
    }
    set_precision(18);
}

void BM_work_clear(benchmark::State &state) {
    set_precision((int16_t)state.range(0));
    for (auto _ : state) {
        work_clear(2);
        benchmark::ClobberMemory();
    }
    set_precision(18);
}

// A store and a load through the stack file's cache (a cache hit each time).
void BM_record_round_trip(benchmark::State &state) {
    static std::string sink;
    console_capture(&sink);
    set_precision((int16_t)state.range(0));
    static int run = 0;
    std::string name = "/tmp/numbra_bench_" + std::to_string(getpid()) + "_" + std::to_string(run++) + ".var";
    const char *path = name.c_str();
    if (!record_file_create(path, number_record_size, 0x20)) {
        state.SkipWithError("cannot create the record file");
        return;
    }
    RecordFile *saved = stack_file;
    stack_file = record_file_open(path, 10);
    W0 = full(1, 1);
    for (auto _ : state) {
        work_to_stack(0, 3);
        work_from_stack(3, 1);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(record_file_remove(stack_file));
    record_file_close(stack_file);
    stack_file = saved;
    set_precision(18);
}

// A product's worth of digits (2 work_digits + 5) to limbs and back, the
// way a multiplication converts them; range(1) = 1 keeps to the SSE2 loops.
void BM_limb_conversions(benchmark::State &state) {
    set_precision((int16_t)state.range(0));
    bool saved_hook = limb_conversions_avoid_avx2;
    limb_conversions_avoid_avx2 = state.range(1) != 0;
    WorkRegister a = full(1, 99);
    const int n = buffer_digits;
    uint32_t limbs[max_limbs];
    for (auto _ : state) {
        int lc = limbs_from_digits(a.digits, n, limbs);
        limbs_to_digits(limbs, lc, a.digits, n);
        limbs_to_leading_digits(limbs, lc, a.digits, n, work_digits);
        benchmark::ClobberMemory();
    }
    limb_conversions_avoid_avx2 = saved_hook;
    set_precision(18);
}

// The exact integer square root of a 2n-digit integer (n = work_digits), as
// the square root takes it at the full length.
void BM_limbs_sqrt_rem(benchmark::State &state) {
    set_precision((int16_t)state.range(0));
    const int la = (2 * work_digits + limb_digits - 1) / limb_digits;
    uint32_t a[2 * max_limbs], s[max_limbs + 2], r[max_limbs + 2];
    uint32_t x = 12345;
    for (int i = 0; i < la; i++) a[i] = (x = x * 1103515245u + 12345u) % limb_base;
    a[la - 1] = 31415926;
    for (auto _ : state) {
        int ls = 0, lr = 0;
        limbs_sqrt_rem(a, la, s, &ls, r, &lr);
        benchmark::DoNotOptimize(s);
        benchmark::ClobberMemory();
    }
    set_precision(18);
}

// A quotient of about half the divisor's length, the root's longest division.
void BM_limbs_divide_half(benchmark::State &state) {
    const int lv = (int)state.range(0), lu = 2 * lv - 2;
    uint32_t u0[2 * max_limbs], u[2 * max_limbs], v[max_limbs], q[2 * max_limbs];
    uint32_t x = 777;
    for (int i = 0; i < lu; i++) u0[i] = (x = x * 1103515245u + 12345u) % limb_base;
    for (int i = 0; i < lv; i++) v[i] = (x = x * 1103515245u + 12345u) % limb_base;
    v[lv - 1] = 27182818;
    for (auto _ : state) {
        std::memcpy(u, u0, sizeof(uint32_t) * (size_t)lu);
        limbs_divide(u, lu, v, lv, q);
        benchmark::DoNotOptimize(q);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_limbs_sqrt_rem)->Arg(18)->Arg(300)->Arg(1075)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_limbs_divide_half)->Arg(17)->Arg(34)->Arg(66)->Unit(benchmark::kMicrosecond);

#define AT_PRECISIONS(bench) BENCHMARK(bench)->Arg(18)->Arg(100)->Arg(300)->Arg(1075)->Unit(benchmark::kMicrosecond)

AT_PRECISIONS(BM_operand_reload);
AT_PRECISIONS(BM_multiply_full);
AT_PRECISIONS(BM_multiply_by_small);
AT_PRECISIONS(BM_divide_full);
AT_PRECISIONS(BM_divide_by_small);
AT_PRECISIONS(BM_divide_by_two_limbs);
AT_PRECISIONS(BM_add_full);
AT_PRECISIONS(BM_add_shifted);
AT_PRECISIONS(BM_subtract_full);
AT_PRECISIONS(BM_work_copy);
AT_PRECISIONS(BM_save_restore);
AT_PRECISIONS(BM_work_clear);
AT_PRECISIONS(BM_record_round_trip);
BENCHMARK(BM_limb_conversions)->ArgsProduct({{18, 300, 1075}, {0, 1}})->Unit(benchmark::kMicrosecond);
