// The commands that change a setting of the run or the screen rather than a
// number: PREC (precision), SCI, ENG and FIX (display mode and decimals), CLS.
#pragma once

// PREC: pops a count; 3 ... 1075 becomes the precision, anything else 18.
void command_prec();
// SCI: scientific notation from now on.
void command_sci();
// ENG: engineering notation from now on (SCI and FIX leave it).
void command_eng();
// FIX: fixed notation with the popped count of decimals (the count is kept
// as it was when the stack is empty; "** Argument Invalid **" and the count
// left on the stack when its low 16 bits read as negative).
void command_fix();
// CLS: clears the screen and puts the cursor at the top left.
void command_cls();
