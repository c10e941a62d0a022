#include "platform/signals.h"

#include <csignal>
#include <unistd.h>

#include "platform/terminal.h"
#include "store/record_file.h"

static void end_on_signal(int sig) {
    terminal_restore_now();
    record_files_remove_all_now();
    _exit(128 + sig);
}

void install_signal_handlers() {
    static const int fatal_signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM,
                                        SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM};
    struct sigaction action = {};
    action.sa_handler = end_on_signal;
    sigfillset(&action.sa_mask);
    for (int sig : fatal_signals) sigaction(sig, &action, nullptr);
    // A file size limit makes a write fail with EFBIG instead of killing us.
    signal(SIGXFSZ, SIG_IGN);
}
