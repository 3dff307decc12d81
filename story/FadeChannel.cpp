#include "story/FadeChannel.h"

void FadeChannel::Start(float duration, int32_t curve, float elapsed, float startValue, bool inverted, bool skipFirst)
{
    int32_t kind = EasedValue::kSmoothstep;
    if (curve == EasedValue::kLinear || curve == EasedValue::kEaseIn || curve == EasedValue::kEaseOut)
        kind = curve;
    eased.curve = kind;
    eased.start = startValue;
    eased.end = 1.0f;
    eased.duration = duration;
    eased.elapsed = (curve == 0 || duration < 0.0f) ? duration : elapsed;
    invert = inverted ? 1 : 0;
    skipOnce = skipFirst ? 1 : 0;
    active = 1;
}

void FadeChannel::Advance(float seconds)
{
    if (active == 0)
        return;
    if (skipOnce != 0) {
        skipOnce = 0;
        return;
    }
    eased.elapsed += seconds;
    if (eased.elapsed >= eased.duration) {
        eased.elapsed = eased.duration;
        active = 0;
    }
}

float FadeChannel::Value() const
{
    float value = 1.0f;
    if (eased.elapsed > 0.0f && eased.elapsed < eased.duration)
        value = eased.Evaluate();
    return invert != 0 ? 1.0f - value : value;
}
