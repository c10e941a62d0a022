#include "platform/signals.h"

#include <csignal>
#include <unistd.h>

#include "platform/interrupt.h"
#include "platform/launcher.h"
#include "platform/terminal.h"
#include "platform/tty.h"

static volatile SignalCleanup signal_cleanup = nullptr;

void set_signal_cleanup(SignalCleanup cleanup) { signal_cleanup = cleanup; }

static void end_on_signal(int sig) {
    launcher_stop_now();
    terminal_restore_now();
    if (SignalCleanup cleanup = signal_cleanup) cleanup();
    _exit(128 + sig);
}

// At a terminal Ctrl-C stops the running command instead of the program.
static void interrupt_on_signal(int sig) {
    if (stdin_is_terminal)
        interrupt_requested = 1;
    else
        end_on_signal(sig);
}

void install_signal_handlers() {
    static const int fatal_signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM,
                                        SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM};
    struct sigaction action = {};
    action.sa_handler = end_on_signal;
    sigfillset(&action.sa_mask);
    for (int sig : fatal_signals) sigaction(sig, &action, nullptr);
    action.sa_handler = interrupt_on_signal;
    sigaction(SIGINT, &action, nullptr);
    // A file size limit makes a write fail with EFBIG instead of killing us.
    signal(SIGXFSZ, SIG_IGN);
}
