#pragma once
// CombatSlotManager: the 32 combat position slot targets around fighting characters (all empty at
// start). One instance, created by the world-system builder and reached through g_combatSlotManager
// from then until the builder's destroy pass; its world-system operations do nothing yet. Main
// thread only.
#include <cstdint>

#include "game/world/WorldObject.h"

class CombatSlotManager : public WorldObject<CombatSlotManager> {
public:
    CombatSlotManager() = default;
    ~CombatSlotManager() override;

    static constexpr uint32_t kSlotCount = 32;

    struct Slot {
        uint32_t targetId = 0;
        uint32_t occupants = 0;
    };
    const Slot& SlotAt(uint32_t index) const { return m_slots[index]; }
    // Once per frame from the game-side frame hook.
    void Update(float seconds) { (void)seconds; }

private:
    Slot m_slots[kSlotCount];
};

extern CombatSlotManager* g_combatSlotManager;
