#include "calendar/calendar_commands.h"

// Not built yet: the calendar issue fills these in.
void command_jdn() {}
void command_dow() {}
void command_date() {}
