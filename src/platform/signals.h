// Fatal signals end the calculator as QUIT does: the terminal settings are
// restored and both record files deleted, then the process exits with
// 128 + the signal number. At a terminal SIGINT (Ctrl-C) only interrupts
// the running command.
#pragma once

void install_signal_handlers();
