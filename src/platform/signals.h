// Fatal signals end the calculator as QUIT does: the terminal settings are
// restored and the clean-up registered by the command loop runs (it deletes
// both record files), then the process exits with 128 + the signal number.
// At a terminal SIGINT (Ctrl-C) only interrupts the running command.
#pragma once

void install_signal_handlers();

// What a fatal signal does after restoring the terminal; it must use only
// async-signal-safe calls. nullptr (the default) does nothing more.
using SignalCleanup = void (*)();
void set_signal_cleanup(SignalCleanup cleanup);
