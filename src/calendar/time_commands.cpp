#include "calendar/time_commands.h"

// Not built yet: the calendar issue fills these in.
void command_hms() {}
void command_hrs() {}
