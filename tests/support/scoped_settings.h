// Temporary global settings in unit tests, each put back by a guard when its
// scope ends, however it ends (a failing ASSERT returns early): the console
// capture, the precision, and any other global a test sets for a while (the
// display mode, the test hooks interrupt_budget, saved_block_fail_after and
// sqrt_plain_steps).
// After every test a check fails the test that left one of them changed.
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>

// Console output goes into `text` while this lives; the capture in force
// before it (an enclosing one, or standard output) is restored afterwards.
struct CapturedOutput {
    CapturedOutput();
    ~CapturedOutput();
    CapturedOutput(const CapturedOutput &) = delete;
    CapturedOutput &operator=(const CapturedOutput &) = delete;

    std::string text;
    CapturedOutput *outer;  // the capture this one replaced, nullptr for standard output

    // The innermost live capture, nullptr when output goes to standard output.
    static const CapturedOutput *active();
};

// Puts the precision in force at construction back when the scope ends
// (through set_precision, so the working lengths follow); the second form
// also sets precision p at once. set_precision may be called freely in between.
struct PrecisionGuard {
    PrecisionGuard();
    explicit PrecisionGuard(int p);
    ~PrecisionGuard();
    PrecisionGuard(const PrecisionGuard &) = delete;
    PrecisionGuard &operator=(const PrecisionGuard &) = delete;

    int16_t saved;
};

// Sets a variable to a value for the scope and puts the old value back at
// its end: ScopedValue budget(interrupt_budget, 5); the one-argument form
// only puts back what the scope did to it: ScopedValue kept(settings);
template <class T>
struct ScopedValue {
    using Value = std::remove_cv_t<T>;
    explicit ScopedValue(T &variable) : variable(variable), saved(variable) {}
    ScopedValue(T &variable, std::type_identity_t<Value> value) : variable(variable), saved(variable) {
        variable = value;
    }
    ~ScopedValue() { variable = saved; }
    ScopedValue(const ScopedValue &) = delete;
    ScopedValue &operator=(const ScopedValue &) = delete;

    T &variable;
    Value saved;
};
