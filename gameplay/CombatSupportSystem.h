#pragma once
// CombatSupportSystem: the 32 combat support slots (all empty at start). One instance, created by
// the world-system builder and reached through g_combatSupportSystem from then until the builder's
// destroy pass; its world-system operations do nothing yet. Main thread only.
#include <cstdint>

#include "game/world/WorldObject.h"

class CombatSupportSystem : public WorldObject<CombatSupportSystem> {
public:
    CombatSupportSystem() = default;
    ~CombatSupportSystem() override;

    static constexpr uint32_t kSlotCount = 32;

    struct Slot {
        uint32_t entityId = 0;
        uint32_t value = 0;
    };
    const Slot& SlotAt(uint32_t index) const { return m_slots[index]; }

private:
    Slot m_slots[kSlotCount];
};

extern CombatSupportSystem* g_combatSupportSystem;
