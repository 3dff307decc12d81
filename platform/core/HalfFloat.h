#pragma once
// Float to IEEE 754 binary16 by truncation (no rounding): values of 65536 or more become
// infinity, values below the smallest half subnormal become a signed zero.
#include <cstdint>

void FloatToHalf(uint16_t* out, float value);

// IEEE 754 binary16 to float; exact for every half value (subnormals, infinities, NaN kept).
float HalfToFloat(uint16_t half);
