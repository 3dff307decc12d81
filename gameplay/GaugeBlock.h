#pragma once
// GaugeBlock: a character's gauge that rises while something asks it to every frame and falls
// otherwise (status attacks are applied to it). Embedded in the character's combat component,
// bound to the character component at set-up. Main thread.

class CharacterComponent;

struct GaugeBlock {
    // The bound character component (null: the gauge does not run).
    CharacterComponent* character = nullptr;
    float value = 0.0f;
    float rate = 0.0f;
    float maximum = 0.0f;
    // Set by callers on each frame they want the gauge to rise.
    bool rising = false;

    // One frame: the value rises or falls by rate x seconds within [0, maximum], and the rise
    // request ends.
    void Step(float seconds)
    {
        if (character == nullptr) {
            return;
        }
        const float next = rising ? value + rate * seconds : value - rate * seconds;
        value = next < 0.0f ? 0.0f : (next > maximum ? maximum : next);
        rising = false;
    }
};
