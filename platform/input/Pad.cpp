#include "platform/input/Pad.h"

#include <algorithm>
#include <cmath>

void ApplyRadialDeadZone(float* x, float* y, float deadZone)
{
    const float squared = *x * *x + *y * *y;
    if (deadZone * deadZone >= squared || deadZone == 1.0f) {
        *x = 0.0f;
        *y = 0.0f;
        return;
    }
    const float length = std::sqrt(squared);
    const float scale = (length - deadZone) / (1.0f - deadZone);
    *x = std::clamp(*x / length * scale, -1.0f, 1.0f);
    *y = std::clamp(*y / length * scale, -1.0f, 1.0f);
}

void Pad::Reset()
{
    leftDeadZone = kDefaultDeadZone;
    rightDeadZone = kDefaultDeadZone;
    touchWidth = kDefaultTouchWidth;
    touchHeight = kDefaultTouchHeight;
    triggerThreshold = kDefaultTriggerThreshold;
}

void ApplyPadButtons(uint32_t held, PadInputState* out)
{
    out->released |= out->held & ~held;
    out->pressed |= held & ~out->held;
    out->held = held;
}
