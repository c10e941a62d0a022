// Speed of the constant loaders and the elementary functions at 18, 300 and
// 1075 digits. Each argument has the full precision (the digits of pi or e),
// except the factorial's, so every routine works at its full length.
#include <benchmark/benchmark.h>

#include <string>

#include "arith/number.h"
#include "arith/precision.h"
#include "functions/constants.h"
#include "functions/exponential.h"
#include "functions/logarithm.h"
#include "functions/power.h"
#include "functions/roots.h"
#include "io/number_entry.h"
#include "platform/console.h"

namespace {

// The first `precision` digits of a table constant as a typed number
// d1.d2d3...E(exponent - 1), scaled by 10^shift.
std::string typed_constant(int entry, int shift) {
    const ConstantEntry &c = constant_table[entry];
    std::string d = std::string(c.pieces[0]) + c.pieces[1] + c.pieces[2];
    d = d.substr(0, (size_t)precision);
    return d.substr(0, 1) + "." + d.substr(1) + "E" + std::to_string(c.exponent - 1 + shift);
}

struct Operands {
    WorkRegister x, y;
};

// Typed numbers in W0 (x) and W1 (y), kept for reloading before every call.
Operands prepare(const std::string &y, const std::string &x) {
    static std::string sink;
    console_capture(&sink);
    Operands o{};
    if (!y.empty() && parse_number(y.c_str())) o.y = W0;
    if (parse_number(x.c_str())) o.x = W0;
    return o;
}

void run_routine(benchmark::State &state, int (*routine)(), const std::string &y, const std::string &x) {
    Operands o = prepare(y, x);
    for (auto _ : state) {
        W0 = o.x;
        W1 = o.y;
        benchmark::DoNotOptimize(routine());
    }
    set_precision(18);
}

constexpr int pi_entry = 0, e_entry = 2;

void BM_load_pi(benchmark::State &state) {
    set_precision((int16_t)state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(load_pi(0));
    set_precision(18);
}

#define FUNCTION_BENCH(name, routine, y_expr, x_expr) \
    void name(benchmark::State &state) {              \
        set_precision((int16_t)state.range(0));       \
        run_routine(state, routine, y_expr, x_expr);  \
    }

FUNCTION_BENCH(BM_sqrt, work_sqrt, "", typed_constant(pi_entry, 0))

// The root in a session that has been at the highest precision before, where
// a clear reaches the longest buffer.
void BM_sqrt_after_longest(benchmark::State &state) {
    set_precision(max_precision);
    set_precision((int16_t)state.range(0));
    run_routine(state, work_sqrt, "", typed_constant(pi_entry, 0));
}
FUNCTION_BENCH(BM_reciprocal, work_reciprocal, "", typed_constant(pi_entry, 0))
FUNCTION_BENCH(BM_factorial_1000, work_factorial, "", "1000")
FUNCTION_BENCH(BM_factorial_999999, work_factorial, "", "999999")
FUNCTION_BENCH(BM_ln, work_ln, "", typed_constant(pi_entry, 0))
FUNCTION_BENCH(BM_log10, work_log10, "", typed_constant(pi_entry, 3))
FUNCTION_BENCH(BM_exp, work_exp, "", typed_constant(e_entry, 0))
FUNCTION_BENCH(BM_exp_integer, work_exp, "", "1000")
FUNCTION_BENCH(BM_exp10, work_exp10, "", typed_constant(pi_entry, -1))
FUNCTION_BENCH(BM_power_integer, work_power, typed_constant(pi_entry, 0), "123456")
FUNCTION_BENCH(BM_power_fraction, work_power, typed_constant(pi_entry, 0), typed_constant(e_entry, 0))

}  // namespace

#define AT_PRECISIONS(bench) BENCHMARK(bench)->Arg(18)->Arg(300)->Arg(1075)->Unit(benchmark::kMicrosecond)

AT_PRECISIONS(BM_load_pi);
AT_PRECISIONS(BM_sqrt);
BENCHMARK(BM_sqrt_after_longest)->Arg(18)->Arg(300)->Unit(benchmark::kMicrosecond);
AT_PRECISIONS(BM_reciprocal);
AT_PRECISIONS(BM_factorial_1000);
BENCHMARK(BM_factorial_1000)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_factorial_999999)->Arg(18)->Unit(benchmark::kMillisecond);
AT_PRECISIONS(BM_ln);
AT_PRECISIONS(BM_log10);
AT_PRECISIONS(BM_exp);
AT_PRECISIONS(BM_exp_integer);
AT_PRECISIONS(BM_exp10);
AT_PRECISIONS(BM_power_integer);
AT_PRECISIONS(BM_power_fraction);
