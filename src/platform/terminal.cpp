#include "platform/terminal.h"

void terminal_restore_now() {}
