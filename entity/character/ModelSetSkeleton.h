#pragma once
// ModelSetSkeleton: the animation state of a model set's own skeleton: its animated physics
// object, the current animation (handle, length when known), the animation time, a fade and
// the state flags. Advanced and applied once a frame by the model-set manager's two skeleton
// steps, on the thread of their frame phase.
#include <cstdint>

class PhysicsCharacter;

struct ModelSetSkeleton {
    // Flag bits.
    static constexpr uint32_t kPlaying = 0x01;
    static constexpr uint32_t kFading = 0x02;
    static constexpr uint32_t kStopRequested = 0x04;
    static constexpr uint32_t kStopByHandle = 0x08;
    static constexpr uint32_t kResetRequested = 0x10;

    PhysicsCharacter* animatedObject = nullptr;
    uint64_t animationHandle = 0;
    // The current animation's length in seconds, below 0 while the object does not report one.
    float animationLength = -1.0f;
    float animationTime = 0.0f;
    float fadeRate = 0.0f;
    float fadeTime = 0.0f;
    uint32_t flags = 0;

    // Advances the animation time by `seconds` weighted by the fade (a fade in raises the
    // weight from 0 as the fade time reaches the rate, a fade out lowers it); nothing while not
    // playing, while the fade rate is 0 or while the weight is not above 0. A time beyond the
    // length wraps back into (0, length]; a length of (nearly) 0 leaves the time as it is.
    void Advance(double seconds);
    // Applies the state to the animated object: visibility and level, a requested reset, the
    // current animation at its time, and a requested stop. True when the object asked to be
    // scheduled this frame.
    bool Apply(bool visible, int8_t level, bool forcedLevel);
};
