// Speed of the circular functions and their inverses at 18, 300 and 1075
// digits. Every argument has the full precision (digits of e or pi), so the
// reduced angle, the series and the rotations all work at the full length.
#include <benchmark/benchmark.h>

#include <string>

#include "arith/number.h"
#include "arith/precision.h"
#include "functions/circular.h"
#include "functions/constants.h"
#include "functions/inverse_circular.h"
#include "io/number_entry.h"
#include "platform/console.h"

namespace {

// The first `precision` digits of a table constant as a typed number
// d1.d2d3...E(exponent - 1 + shift).
std::string typed_constant(int entry, int shift) {
    const ConstantEntry &c = constant_table[entry];
    std::string d = std::string(c.pieces[0]) + c.pieces[1] + c.pieces[2];
    d = d.substr(0, (size_t)precision);
    return d.substr(0, 1) + "." + d.substr(1) + "E" + std::to_string(c.exponent - 1 + shift);
}

constexpr int pi_entry = 0, e_entry = 2;

int sine() { return work_sin_cos(0); }
int cosine() { return work_sin_cos(1); }
int arcsine() { return work_asin_acos(0); }
int arccosine() { return work_asin_acos(1); }

constexpr int one_entry = -1;  // the argument 1 itself rather than a constant's digits

// Calls the routine on the typed argument, reloaded into W0 before every call.
void run_routine(benchmark::State &state, int (*routine)(), int entry, int shift) {
    set_precision((int16_t)state.range(0));
    static std::string sink;
    console_capture(&sink);
    WorkRegister x{};
    if (parse_number(entry == one_entry ? "1" : typed_constant(entry, shift).c_str())) x = W0;
    for (auto _ : state) {
        W0 = x;
        benchmark::DoNotOptimize(routine());
    }
    console_capture(nullptr);
    set_precision(18);
}

#define TRIG_BENCH(name, routine, entry, shift) \
    void name(benchmark::State &state) { run_routine(state, routine, entry, shift); }

TRIG_BENCH(BM_sin, sine, e_entry, 0)  // 2.718...: one quarter turn
TRIG_BENCH(BM_cos, cosine, e_entry, 0)
TRIG_BENCH(BM_tan, work_tan, e_entry, 0)
TRIG_BENCH(BM_cos_one, cosine, one_entry, 0)  // 1 - pi/2: the sine series of a negative angle
TRIG_BENCH(BM_sin_coarse, sine, e_entry, 8)   // 271828182.8...: divided by pi/2 first
TRIG_BENCH(BM_asin, arcsine, e_entry, -1)     // 0.2718...
TRIG_BENCH(BM_acos, arccosine, e_entry, -1)
TRIG_BENCH(BM_atan, work_atan, pi_entry, -1)       // 0.314...
TRIG_BENCH(BM_atan_large, work_atan, pi_entry, 0)  // 3.14...: through the reciprocal

}  // namespace

#define AT_PRECISIONS(bench) BENCHMARK(bench)->Arg(18)->Arg(300)->Arg(1075)->Unit(benchmark::kMicrosecond)

AT_PRECISIONS(BM_sin);
AT_PRECISIONS(BM_cos);
AT_PRECISIONS(BM_tan);
AT_PRECISIONS(BM_cos_one);
AT_PRECISIONS(BM_sin_coarse);
AT_PRECISIONS(BM_asin);
AT_PRECISIONS(BM_acos);
AT_PRECISIONS(BM_atan);
AT_PRECISIONS(BM_atan_large);
