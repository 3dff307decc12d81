#pragma once
// Values the kit's tests feed to checks that must refuse them, and units they share.
#include <limits>

namespace kit {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// One degree in radians.
inline constexpr float kDegree = 0.01745329f;

}  // namespace kit
