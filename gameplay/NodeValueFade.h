#pragma once
// NodeValueFade: the fade of a character's model-node value targets; bound by the character's row
// set-up (its owner word names what it drives) and advanced each frame while bound. So far it
// keeps the time it has run; the model's node values fill it in. Kept by value in the character
// component; the character's own frame job.
#include <cstdint>

struct NodeValueFade {
    uint64_t words[3] = {};
    uint16_t shortWord = 0;
    uint64_t target = 0;
    uint32_t owner = 0;  // 0: not bound
    float elapsed = 0.0f;

    // Advances the fade while it is bound.
    void Update(float seconds)
    {
        if (owner != 0) {
            elapsed += seconds;
        }
    }
};
