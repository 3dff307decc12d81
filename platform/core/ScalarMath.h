#pragma once
// Scalar helpers of the vector code: angle units, clamps, the near-zero test and a bit of a
// 64-bit mask. Free of state; any thread.
#include <cmath>
#include <cstdint>

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
// Values within this of zero count as zero (the float machine epsilon).
constexpr float kNearlyZero = 1.1920929e-7f;

constexpr float RadiansToDegrees(float x) { return x * 180.0f / kPi; }
constexpr float DegreesToRadians(float x) { return x * kPi / 180.0f; }
// max(min(value, high), low): a low above high wins.
constexpr float Clamp(float value, float low, float high)
{
    const float upper = value < high ? value : high;
    return upper > low ? upper : low;
}
constexpr float Saturate(float x) { return Clamp(x, 0.0f, 1.0f); }
inline bool IsNearlyZero(float x) { return std::fabs(x) <= kNearlyZero; }
// The value with bit (n mod 64) set.
constexpr uint64_t BitMask64(uint32_t n) { return uint64_t(1) << (n & 63u); }
