// What the last circular-function calls did, for tests of the quarter-turn
// reduction (circular.h) and the rotations of the inverse functions
// (inverse_circular.h).
#pragma once
#include <cstdint>

struct TrigTrace {
    int32_t quarter_turns;  // q of the last work_sin_cos (before the selector is added)
    int fine_steps;         // its steps of one quarter turn
    bool coarse;            // whether it divided by pi/2 first (|x| >= 10)
    int32_t thousandths;    // off of the last angle_from_sin_cos
    bool tan_one_series;    // whether the last work_tan took its result from the sine series alone
};
extern TrigTrace trig_trace;
