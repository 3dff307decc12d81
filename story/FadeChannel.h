#pragma once
// FadeChannel: one eased fade of a weight from 0 to 1 (or 1 to 0 when inverted) that its owner
// starts and advances. A plain value owned by the clip that fades.
#include <cstdint>

#include "platform/core/EasedValue.h"

struct FadeChannel {
    EasedValue eased{EasedValue::kLinear, 0.0f, 1.0f, 0.0f, 0.0f};
    uint8_t skipOnce = 0;  // swallows the next advance
    uint8_t active = 0;
    uint8_t invert = 0;

    // Curve 1 linear, 2 ease-in, 3 ease-out, any other smoothstep; a curve of 0 or a negative
    // duration starts the channel finished.
    void Start(float duration, int32_t curve, float elapsed, float startValue, bool inverted, bool skipFirst);
    // A set skip-once byte is cleared instead of advancing; the channel turns idle at its end.
    void Advance(float seconds);
    // The eased value while 0 < elapsed < duration, else 1; inverted channels give 1 - value.
    float Value() const;
};
