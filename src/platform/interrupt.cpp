/*
 * Turns a used-up budget or a pending request into one failure message, then keeps answering 1
 * until interrupt_clear resets both flags.
 */
#include "platform/interrupt.h"

#include "platform/messages.h"
#include "platform/progress.h"
#include "platform/settings.h"

volatile sig_atomic_t interrupt_requested = 0;
static bool interrupt_reported = false;

int interrupted_checked() {
    // A budget of 2 lets two calls pass and sets the request on the third, leaving -1, which means
    // no budget.
    if (interrupt_budget >= 0 && interrupt_budget-- == 0) interrupt_requested = 1;
    if (interrupt_work_budget >= 0) {
        interrupt_work_budget -= (int64_t)work_digits * work_digits;
        if (interrupt_work_budget < 0) {
            interrupt_work_budget = 0;  // stays spent until it is set again
            interrupt_requested = 1;
        }
    }
    if (!interrupt_requested) return 0;
    if (!interrupt_reported) {
        interrupt_reported = true;
        (void)fail(msg_interrupted);
    }
    return 1;
}

int interrupt_clear() {
    int was = interrupt_requested || interrupt_reported;
    interrupt_requested = 0;
    interrupt_reported = false;
    return was;
}
