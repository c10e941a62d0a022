// The general power y^x: binary powering for an integer x, e^(x ln y)
// otherwise. Base y in W1, exponent x in W0; result in W2; 0 after the
// message.
#pragma once

[[nodiscard]] int work_power();
