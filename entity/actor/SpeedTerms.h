#pragma once
// SpeedTerms: the terms of a vertical speed (two additive terms, the base speed and a factor)
// and the two flag words that switch them. A plain record; main thread.
#include <cstdint>

struct SpeedTerms {
    static constexpr uint32_t kSuppressed = 0x80 | 0x100;  // in flags7: the speed is 0
    static constexpr uint32_t kScaleFalling = 1u << 0;     // in flags9: scale a downward speed
    static constexpr uint32_t kScaleHeld = 1u << 2;        // in flags9: ... unless this is set

    float add0 = 0.0f;
    float add1 = 0.0f;
    float speed = 0.0f;
    float factor = 0.0f;
    uint32_t flags7 = 0;
    uint32_t flags9 = 0;

    // speed + add0 + add1, 0 while suppressed; a downward sum is scaled by the factor when the
    // factor is 0 or more and flags9 asks for it.
    float Evaluate() const;
};
