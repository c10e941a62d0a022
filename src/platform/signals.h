// Signals. Every signal whose default action ends the process ends the
// calculator as QUIT does: a viewer still running is stopped, the terminal
// settings are restored and the clean-up registered by the command loop runs
// (it deletes both record files); the asynchronous ones then exit with 128 +
// the signal number, the synchronous faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGTRAP, SIGSYS, SIGABRT) are raised again with their default action.
// At a terminal SIGINT (Ctrl-C) only interrupts the running command. A
// signal that was ignored when the program started (nohup, a background job
// started with SIGINT ignored) stays ignored. Job control: SIGTSTP puts the
// terminal back and stops; SIGCONT makes it raw again when the line editor
// was waiting and asks the editor to draw its line again.
#pragma once

void install_signal_handlers();

// What a fatal signal does after restoring the terminal; it must use only
// async-signal-safe calls. nullptr (the default) does nothing more.
using SignalCleanup = void (*)();
void set_signal_cleanup(SignalCleanup cleanup);

// Stops the process as Ctrl-Z at a shell does (the line editor reads Ctrl-Z
// as a key); nothing when SIGTSTP was ignored at start-up (no job control).
void signal_suspend();
// 1 when signal_suspend stops the process, 0 when SIGTSTP was ignored at start-up.
int signal_suspend_possible();
