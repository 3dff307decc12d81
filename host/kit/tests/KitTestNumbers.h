#pragma once
// Values the kit's tests feed to checks that must refuse them.
#include <limits>

namespace kit {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace kit
