#include "platform/signals.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "platform/interrupt.h"
#include "platform/launcher.h"
#include "platform/terminal.h"
#include "platform/tty.h"

static volatile SignalCleanup signal_cleanup = nullptr;

void set_signal_cleanup(SignalCleanup cleanup) { signal_cleanup = cleanup; }

// Faults raised by the instruction that ran: they are raised again, with the
// default action, once the clean-up is done, so the process still ends as the
// fault would have ended it (a core dump where one is enabled).
static const int fault_signals[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};

// The other signals whose default action ends the process. SIGXFSZ is not
// among them: it is ignored, so a file size limit makes a write fail with
// EFBIG instead. The real-time signals are added at run time.
static const int ending_signals[] = {
    SIGHUP,    SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

static bool is_fault(int sig) {
    for (int f : fault_signals)
        if (f == sig) return true;
    return false;
}

static void end_on_signal(int sig) {
    launcher_stop_now();
    terminal_restore_now();
    if (SignalCleanup cleanup = signal_cleanup) cleanup();
    if (is_fault(sig)) {
        signal(sig, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, sig);
        sigprocmask(SIG_UNBLOCK, &only, nullptr);
        raise(sig);
    }
    _exit(128 + sig);
}

// At a terminal Ctrl-C stops the running command instead of the program.
static void interrupt_on_signal(int sig) {
    if (stdin_is_terminal)
        interrupt_requested = 1;
    else
        end_on_signal(sig);
}

// SIGTSTP: the user's terminal settings back, then the stop itself.
static void stop_on_signal(int sig) {
    int saved_errno = errno;
    terminal_suspend_now();
    struct sigaction standard = {}, ours;
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(sig, &standard, &ours);
    sigset_t only, old;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, &old);
    raise(sig);  // the process stops here until SIGCONT
    sigprocmask(SIG_SETMASK, &old, nullptr);
    sigaction(sig, &ours, nullptr);
    // An orphaned process group (no shell to continue it) does not stop at
    // all: the editor gets its raw mode back at once.
    terminal_resume_now();
    errno = saved_errno;
}

static void continue_on_signal(int) {
    int saved_errno = errno;
    terminal_resume_now();
    errno = saved_errno;
}

static bool ignored_now(int sig) {
    struct sigaction current;
    return sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

static bool tstp_ignored_at_start = false;

int signal_suspend_possible() { return tstp_ignored_at_start ? 0 : 1; }

void signal_suspend() {
    if (tstp_ignored_at_start) return;
    // The whole process group stops, as when the terminal sends the signal.
    kill(0, SIGTSTP);
}

// An alternate stack, so that a stack overflow can still clean up.
static char fault_stack[64 * 1024];

void install_signal_handlers() {
    stack_t alternate = {};
    alternate.ss_sp = fault_stack;
    alternate.ss_size = sizeof fault_stack;
    sigaltstack(&alternate, nullptr);

    struct sigaction action = {};
    sigfillset(&action.sa_mask);
    action.sa_handler = end_on_signal;
    action.sa_flags = SA_ONSTACK;
    // A fault cannot usefully be ignored (the kernel ends the process anyway),
    // so its clean-up is installed in every case.
    for (int sig : fault_signals) sigaction(sig, &action, nullptr);
    action.sa_flags = 0;
    for (int sig : ending_signals)
        if (!ignored_now(sig)) sigaction(sig, &action, nullptr);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++)
        if (!ignored_now(sig)) sigaction(sig, &action, nullptr);
    // The handlers that return restart interrupted calls, so that no write
    // of buffered output fails half-way; poll, where the editor waits, is
    // never restarted and so sees the signal.
    action.sa_flags = SA_RESTART;
    action.sa_handler = interrupt_on_signal;
    if (!ignored_now(SIGINT)) sigaction(SIGINT, &action, nullptr);
    tstp_ignored_at_start = ignored_now(SIGTSTP);
    if (!tstp_ignored_at_start) {
        action.sa_handler = stop_on_signal;
        sigaction(SIGTSTP, &action, nullptr);
    }
    action.sa_handler = continue_on_signal;
    sigaction(SIGCONT, &action, nullptr);
    signal(SIGXFSZ, SIG_IGN);
}
