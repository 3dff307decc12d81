#include "platform/input/RumbleMixer.h"

#include <array>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

std::array<std::array<float, kVibrationCurveSamples>, kVibrationCurveCount> BuildCurves()
{
    std::array<std::array<float, kVibrationCurveSamples>, kVibrationCurveCount> curves{};
    constexpr uint32_t kLast = kVibrationCurveSamples - 1;  // 60
    for (uint32_t i = 0; i <= kLast; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kLast);  // 0..1
        // 0: rises to 1 at the middle and falls back to 0.
        curves[0][i] = 1.0f - std::fabs(2.0f * t - 1.0f);
        // 1: holds 1 for the first half, then falls linearly to 0.
        curves[1][i] = t <= 0.5f ? 1.0f : 2.0f * (1.0f - t);
        // 2: short pulses in the first half, then nothing.
        curves[2][i] = (i < kLast / 2 && (i / 3) % 2 == 0) ? 1.0f : 0.0f;
        // 3: two half-sine bumps of height 0.5.
        curves[3][i] = 0.5f * std::fabs(std::sin(2.0f * kPi * t));
        // 4: a rectified cosine between 0 and 1 with two troughs.
        curves[4][i] = std::fabs(std::cos(2.0f * kPi * t));
        // 5: one bump from 0.2 up to 1 and back in the first half, then 0.2.
        curves[5][i] = t <= 0.5f ? 0.2f + 0.8f * std::sin(2.0f * kPi * t) : 0.2f;
        // 6: constant 0.5.
        curves[6][i] = 0.5f;
    }
    return curves;
}

const auto kCurves = BuildCurves();

}  // namespace

float VibrationCurveSample(uint32_t curve, uint32_t index)
{
    if (curve >= kVibrationCurveCount || index >= kVibrationCurveSamples)
        return 0.0f;
    return kCurves[curve][index];
}
