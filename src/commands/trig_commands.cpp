/*
 * Runs each trigonometric command by handing its work function to one_operand_frame.
 */
#include "commands/function_commands.h"

#include "commands/frames.h"
#include "functions/circular.h"
#include "functions/inverse_circular.h"

// Fixes the selector argument, 0 for sine and 1 for cosine, so that the shared routine can be
// passed by name as work_tan is.
static int sine() { return work_sin_cos(0); }
static int cosine() { return work_sin_cos(1); }
static int arcsine() { return work_asin_acos(0); }
static int arccosine() { return work_asin_acos(1); }

void command_sin() { one_operand_frame(sine); }
void command_asin() { one_operand_frame(arcsine); }
void command_cos() { one_operand_frame(cosine); }
void command_acos() { one_operand_frame(arccosine); }
void command_tan() { one_operand_frame(work_tan); }
void command_atan() { one_operand_frame(work_atan); }
