// Which vector and machine-specific paths the arithmetic kernels take. Every
// such path has a plain scalar twin with the same results; building with NUMBRA_NO_SIMD
// (CMake option NUMBRA_PORTABLE) leaves only the twins, so that they can be
// built and tested on a machine that has the vector instructions.
#pragma once

#if defined(__SSE2__) && !defined(NUMBRA_NO_SIMD)
#define NUMBRA_SSE2 1
#else
#define NUMBRA_SSE2 0
#endif

// The multiply-accumulate sweeps of the limb kernels: optimised harder, and
// on x86-64 (GCC) cloned for AVX2 with the clone chosen at load time where
// the processor has it.
#if defined(NUMBRA_NO_SIMD) && defined(__GNUC__) && !defined(__clang__)
#define LIMB_SWEEP __attribute__((optimize("O3", "no-tree-vectorize")))
#elif defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define LIMB_SWEEP __attribute__((target_clones("avx2", "default"), optimize("O3")))
#elif defined(__GNUC__) && !defined(__clang__)
#define LIMB_SWEEP __attribute__((optimize("O3")))
#else
#define LIMB_SWEEP
#endif

// The two-limb steps of short division, one 128-by-64-bit hardware division
// each (x86-64 GCC or clang); elsewhere, and with NUMBRA_NO_SIMD, one limb a
// step.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(NUMBRA_NO_SIMD)
#define NUMBRA_X86_64_DIVIDE 1
#else
#define NUMBRA_X86_64_DIVIDE 0
#endif

// The digit<->limb conversions: AVX2 loops compiled alongside the SSE2 ones
// (x86-64, GCC or clang) and taken when the processor reports AVX2.
#if NUMBRA_SSE2 && defined(__x86_64__) && defined(__GNUC__)
#define NUMBRA_AVX2_CONVERSIONS 1
#else
#define NUMBRA_AVX2_CONVERSIONS 0
#endif
