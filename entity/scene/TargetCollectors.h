#pragma once
// The target-entity collectors that the script system hands to a script's visit: they gather
// entity ids (at most 64) for the player's behaviour modules. Main thread only.
#include <cstdint>

struct EntityReference;

struct TargetIdList {
    static constexpr uint32_t kCapacity = 64;
    uint32_t count = 0;
    uint32_t ids[kCapacity] = {};
    // False when the list is full.
    bool Add(uint32_t id)
    {
        if (count == kCapacity) {
            return false;
        }
        ids[count++] = id;
        return true;
    }
};

// Appends the id of the referenced entity when it exists; always asks the visit to go on.
bool CollectReferenceEntity(TargetIdList& list, const EntityReference& reference);
void CollectId(TargetIdList& list, uint32_t id);
