#include "entity/actor/MovementParameters.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "entity/core/OriginRows.h"

namespace {

constexpr float kMovementEpsilon = 1.1920929e-7f;

}  // namespace

float MovementParameters::Column(uint32_t column) const
{
    return RowFloat(row, column);
}

float MovementParameters::GaitSpeed(uint32_t overrideColumn, uint32_t column) const
{
    if ((flags & kIgnoreGaitOverrides) == 0) {
        const float overridden = Column(overrideColumn);
        if (overridden >= 0.0f) {
            return overridden;
        }
    }
    return Column(column);
}

float MovementParameters::GetGaitSpeed1() const { return GaitSpeed(41, 8); }
float MovementParameters::GetGaitSpeed2() const { return GaitSpeed(42, 27); }
float MovementParameters::GetGaitSpeed3() const { return GaitSpeed(43, 9); }
float MovementParameters::GetGaitSpeed4() const { return GaitSpeed(44, 10); }

void MovementParameters::UpdateSpeed(float timeStep, float input, bool run)
{
    if (row == nullptr || row->GetData() == nullptr) {
        return;
    }
    const float gait3 = GetGaitSpeed3();
    const float gait4 = GetGaitSpeed4();
    float top = run ? gait4 : gait3;
    if (topSpeedOverride > 0.0f) {
        top = std::max(top, topSpeedOverride);
    }

    // While walking, a small change of a half-pressed stick keeps the last input so that the
    // target speed does not jitter.
    float g = input;
    if (!run && input > 0.2f && input < 0.95f && std::fabs(lastInput - input) < 0.05f) {
        g = lastInput;
    }
    const float target = g <= 0.0f ? 0.0f : std::max(Column(kColumnMinimumTargetSpeed), std::min(g * top * g, speedLimit));
    const float delta = target - currentSpeed;

    if (decelerationTimeOverride > 0.0f &&
        (delta >= 0.0f || ((flags & kDropDecelerationOverrideOnRelease) != 0 && input < 0.1f))) {
        decelerationTimeOverride = 0.0f;
    }
    float rate;
    if ((flags & kAlternateAcceleration) != 0) {
        rate = Column(delta < 0.0f ? kColumnAlternateDecelerationTime : kColumnAlternateAccelerationTime);
    } else if (delta < 0.0f) {
        rate = decelerationTimeOverride > 0.0f ? decelerationTimeOverride : Column(kColumnDecelerationTime);
    } else {
        rate = Column(kColumnAccelerationTime);
    }
    // A rate of (about) 0 means "at once".
    float step = (rate > kMovementEpsilon ? top / rate : FLT_MAX) * timeStep;
    step = std::min(step, std::fabs(delta));
    if (delta < 0.0f) {
        step = -step;
    }
    currentSpeed = std::max(std::min(currentSpeed + step, gait4), 0.0f);

    if (topSpeedOverride > 0.0f && delta > 0.0f && currentSpeed <= gait3) {
        topSpeedOverride = 0.0f;
    }
    lastInput = g;
}

void MovementParameters::UpdateCurveSpeed(float timeStep, float timeScale, bool accelerate)
{
    if (timeScale <= 0.0f) {
        return;
    }
    const float accelerationTime = Column(kColumnAccelerationTime) / timeScale;
    const float decelerationTime = Column(kColumnDecelerationTime);
    if (accelerationTime <= 0.0f || decelerationTime <= 0.0f) {
        return;
    }
    const float top = GetGaitSpeed3();
    if (accelerate) {
        const float k = top / (accelerationTime * accelerationTime);
        if (k <= 0.0f) {
            // A flat curve (no top speed) never leaves 0.
            curveTime = 0.0f;
            currentSpeed = 0.0f;
            return;
        }
        const float from = std::sqrt(std::max(currentSpeed, 0.0f) / k);
        const float to = std::sqrt(std::max(speedLimit, 0.0f) / k);
        float time = from < to ? std::min(from + timeStep, to) : std::max(from - timeStep, to);
        curveTime = std::clamp(time, 0.0f, accelerationTime);
        currentSpeed = k * curveTime * curveTime;
    } else if (currentSpeed > 0.0f && top > 0.0f) {
        const float time = decelerationTime - decelerationTime * std::sqrt(currentSpeed / top) + timeStep;
        curveTime = std::clamp(time, 0.0f, decelerationTime);
        const float left = curveTime - decelerationTime;
        currentSpeed = left * left * top / (decelerationTime * decelerationTime);
    } else {
        curveTime = 0.0f;
        currentSpeed = 0.0f;
    }
}
