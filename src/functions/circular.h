// Sine, cosine and tangent in radians: x reduced by quarter turns to
// |r| < 0.7854 (with pi/2 carried 16 digits beyond the working length),
// the Taylor series of sin r or cos r, and the tangent as their quotient
// (one reduction for both, the two series summed side by side).
// Argument in W0, result in W2; 0 after the message.
#pragma once

[[nodiscard]] int work_sin_cos(int selector);  // 0 sine, 1 cosine
[[nodiscard]] int work_tan();
