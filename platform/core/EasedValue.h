#pragma once
// EasedValue: a value moving from `start` to `end` over `duration` along one curve. The owner
// advances `elapsed`; Evaluate reads the value at that point. A plain value.
#include <cstdint>

struct EasedValue {
    enum Curve : int32_t { kStep = 0, kLinear = 1, kEaseIn = 2, kEaseOut = 3, kSmoothstep = 4 };

    int32_t curve = kLinear;
    float start = 0.0f;
    float end = 0.0f;
    float duration = 0.0f;
    float elapsed = 0.0f;

    // t = elapsed / duration clamped to [0, 1] (a duration of 0 or less counts as finished);
    // step gives start while t < 0.5, else end. Unknown curves give 0.
    float Evaluate() const;
};
