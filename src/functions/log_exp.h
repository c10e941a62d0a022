// Logarithms, exponentials and powers together, for callers that use all
// of them: each has its own unit (logarithm.h, exponential.h, power.h).
#pragma once

#include "functions/exponential.h"
#include "functions/logarithm.h"
#include "functions/power.h"
