// Stopping a long computation. At a terminal, Ctrl-C while a command runs
// sets interrupt_requested; the digit kernels (multiplication, division) and
// the long loops of the commands check it through `interrupted`, which
// prints "** Interrupted **" once and makes the routine fail, so the command
// stores nothing. The command loop clears the request after each command.
// Tests bound the work of a line through the budgets in test_hooks.h.
#pragma once
#include <csignal>
#include <cstdint>

#include "platform/progress.h"
#include "platform/test_hooks.h"

extern volatile sig_atomic_t interrupt_requested;

// The whole check behind `interrupted`: the test budgets, the request, the
// message.
[[nodiscard]] int interrupted_checked();

// 1 when the command must stop (the message is printed on the first call).
// Every multiplication and division passes here, so the common case (no
// budget set, no request) is answered inline.
[[nodiscard]] inline int interrupted() {
    progress_tick();
    if (interrupt_budget < 0 && interrupt_work_budget < 0 && !interrupt_requested) return 0;
    return interrupted_checked();
}

// Forgets a request after the command that saw it has ended; 1 when there was one.
int interrupt_clear();
