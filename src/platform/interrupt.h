// Stopping a long computation. At a terminal, Ctrl-C while a command runs
// sets interrupt_requested; the digit kernels (multiplication, division) and
// the long loops of the commands check it through `interrupted`, which
// prints "** Interrupted **" once and makes the routine fail, so the command
// stores nothing. The command loop clears the request after each command.
// Tests bound the work of a line through the budgets in test_hooks.h.
#pragma once
#include <csignal>
#include <cstdint>

#include "platform/test_hooks.h"

extern volatile sig_atomic_t interrupt_requested;

// 1 when the command must stop (the message is printed on the first call).
[[nodiscard]] int interrupted();

// Forgets a request after the command that saw it has ended; 1 when there was one.
int interrupt_clear();
