#pragma once
// CombatLinkRecord: the combat links a character keeps, one per link kind (0 to 7): the entity
// a link of that kind ties the character to (0: none). A control mode that takes the character
// over cancels every kind. Kept by value in the character's combat component; main thread.
#include <cstdint>

struct CombatLinkRecord {
    static constexpr uint32_t kKindCount = 8;
    uint32_t linkedIds[kKindCount] = {};
    // How often each kind was cancelled.
    uint32_t cancelCounts[kKindCount] = {};

    // Drops the link of the kind (kinds of 8 or more change nothing).
    void CancelKind(uint32_t kind)
    {
        if (kind < kKindCount) {
            linkedIds[kind] = 0;
            ++cancelCounts[kind];
        }
    }
};
