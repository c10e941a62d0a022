// Conversion between decimal hours and the packed form H.MMSScc: HMS, HRS.
#pragma once

void command_hms();
void command_hrs();
