// Julian day numbers and calendar dates (YYYY.MMDD), Julian calendar before
// 15 October 1582 and Gregorian from then on: JDN, DOW, DATE.
#pragma once

void command_jdn();
void command_dow();
void command_date();
