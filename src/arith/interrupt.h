// Stopping a long computation. At a terminal, Ctrl-C while a command runs
// sets interrupt_requested; the digit kernels (multiplication, division) and
// the long loops of the commands check it through `interrupted`, which
// prints "** Interrupted **" once and makes the routine fail, so the command
// stores nothing. The command loop clears the request after each command.
#pragma once
#include <csignal>
#include <cstdint>

extern volatile sig_atomic_t interrupt_requested;

// How many more checks may pass before `interrupted` reports an interrupt by
// itself; negative means no limit. Tests and the fuzzer use it to bound the
// work of one line.
extern int64_t interrupt_budget;

// The same in digit operations: each check costs work_digits squared, the
// order of one multiplication or division, so the bound holds at every
// precision. The fuzzer bounds the work of a line with it.
extern int64_t interrupt_work_budget;

// 1 when the command must stop (the message is printed on the first call).
[[nodiscard]] int interrupted();

// Forgets a request after the command that saw it has ended; 1 when there was one.
int interrupt_clear();
