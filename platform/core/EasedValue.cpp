#include "platform/core/EasedValue.h"

float EasedValue::Evaluate() const
{
    // A zero or negative duration would make 0 / 0 here, and a NaN slips through any clamp.
    float t = 1.0f;
    if (duration > 0.0f) {
        t = elapsed / duration;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    }
    float shaped;
    switch (curve) {
    case kStep:
        return t < 0.5f ? start : end;
    case kLinear:
        shaped = t;
        break;
    case kEaseIn:
        shaped = t * t;
        break;
    case kEaseOut:
        shaped = 1.0f - (1.0f - t) * (1.0f - t);
        break;
    case kSmoothstep:
        shaped = t * t * (3.0f - 2.0f * t);
        break;
    default:
        return 0.0f;
    }
    return start + (end - start) * shaped;
}
