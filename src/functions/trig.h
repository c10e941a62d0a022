// Circular functions in radians: sine and cosine by quarter-turn reduction
// and Taylor series, tangent as their quotient; arcsine, arccosine and
// arctangent through the rotation core angle_from_sin_cos.
// Argument in W0, result in W2; 0 after the message.
#pragma once
#include <cstdint>

[[nodiscard]] int work_sin_cos(int selector);    // 0 sine, 1 cosine
[[nodiscard]] int work_tan();
[[nodiscard]] int work_asin_acos(int selector);  // 0 arcsine, 1 arccosine
[[nodiscard]] int work_atan();
// W0 = s >= 0, W1 = c >= 0 with s^2 + c^2 = 1, s != 0: W2 = the angle in [0, pi/2].
[[nodiscard]] int angle_from_sin_cos();

// What the last calls did, for tests of the reduction and the rotations.
struct TrigTrace {
    int32_t quarter_turns;  // q of the last work_sin_cos (before the selector is added)
    int fine_steps;         // its steps of one quarter turn
    bool coarse;            // whether it divided by pi/2 first (|x| >= 10)
    int32_t thousandths;    // off of the last angle_from_sin_cos
};
extern TrigTrace trig_trace;
