// Arcsine, arccosine and arctangent through the rotation core
// angle_from_sin_cos: (sin, cos) of the wanted angle rotated back by 0.1,
// 0.01 and 0.001 radian, and Euler's arctangent series for the remainder.
// Argument in W0, result in W2; 0 after the message.
#pragma once

[[nodiscard]] int work_asin_acos(int selector);  // 0 arcsine, 1 arccosine
[[nodiscard]] int work_atan();
// W0 = s >= 0, W1 = c >= 0 with s^2 + c^2 = 1, s != 0: W2 = the angle in [0, pi/2].
[[nodiscard]] int angle_from_sin_cos();
