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
    // Whether the entity is on the player's side: the leader and the listed allies.
    bool IsAlly(uint32_t id) const;
    // Lists an ally (up to 8); false when the list is full.
    bool AddAlly(uint32_t id);
    void RemoveAlly(uint32_t id);

private:
    static constexpr uint32_t kMaxAllies = 8;
    uint32_t m_leaderId = 0;
    uint32_t m_allies[kMaxAllies] = {};
    uint32_t m_allyCount = 0;
};

extern PartySystem* g_partySystem;
