#pragma once
// PartySystem: the party. One instance, created by the world-system builder and reached through
// g_partySystem from then until the builder's destroy pass; its world-system operations do nothing
// yet. Main thread only.
#include <cstdint>

#include "game/world/WorldObject.h"

class PartySystem : public WorldObject<PartySystem> {
public:
    PartySystem() = default;
    ~PartySystem() override;

    // The entity id of the party's first member, the character the player controls; 0 when the
    // party is empty.
    uint32_t GetLeaderId() const { return m_leaderId; }
    void SetLeaderId(uint32_t id) { m_leaderId = id; }

private:
    uint32_t m_leaderId = 0;
};

extern PartySystem* g_partySystem;
