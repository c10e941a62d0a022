// The circular functions and their inverses together, for callers that use
// both: each has its own unit (circular.h, inverse_circular.h), and
// trig_trace.h tells tests what the last calls did.
#pragma once

#include "functions/circular.h"
#include "functions/inverse_circular.h"
#include "functions/trig_trace.h"
