#pragma once
// NodeValueFade: the fade of a character's model-node value targets; bound by the character's row
// set-up to the character and its model (its owner word names the character's entity) and
// advanced each frame while bound. It keeps the nodes it drives (model instance and node index,
// at most kMaxTargets) and the time it has run; the model's node values fill in what the fade
// writes. Kept by value in the character component; the character's own frame job.
#include <cstdint>

class ModelInstance;

struct NodeValueFade {
    static constexpr uint32_t kMaxTargets = 32;
    struct Target {
        ModelInstance* instance = nullptr;
        uint32_t nodeIndex = 0;
    };

    uint64_t words[3] = {};
    uint16_t shortWord = 0;
    uint64_t target = 0;
    uint32_t owner = 0;  // 0: not bound
    float elapsed = 0.0f;
    const void* character = nullptr;
    const void* model = nullptr;
    uint32_t targetCount = 0;
    Target targets[kMaxTargets];

    // Binds the fade to the character and model (owner word `ownerId`, 0 leaves it unbound) and
    // forgets its targets and time.
    void Bind(const void* boundCharacter, const void* boundModel, uint32_t ownerId)
    {
        character = boundCharacter;
        model = boundModel;
        owner = ownerId;
        targetCount = 0;
        elapsed = 0.0f;
    }
    // Adds a node to drive; false when the list is full.
    bool AddTarget(ModelInstance* instance, uint32_t nodeIndex)
    {
        if (targetCount >= kMaxTargets) {
            return false;
        }
        targets[targetCount++] = Target{instance, nodeIndex};
        return true;
    }
    // Advances the fade while it is bound.
    void Update(float seconds)
    {
        if (owner != 0) {
            elapsed += seconds;
        }
    }
};
