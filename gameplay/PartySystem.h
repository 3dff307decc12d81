#pragma once
// PartySystem: the party. One instance, created by the world-system builder and reached through
// g_partySystem from then until the builder's destroy pass; its world-system operations do nothing
// yet. Main thread only.
#include <cstdint>
#include <utility>
#include <vector>

#include "game/world/WorldObject.h"

// Told when a requested party change has been made.
class PartyChangeListener {
public:
    virtual void OnPartyChanged() = 0;

protected:
    ~PartyChangeListener() = default;
};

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
    // The listed allies in list order.
    uint32_t GetAllyCount() const { return m_allyCount; }
    uint32_t GetAlly(uint32_t index) const { return index < m_allyCount ? m_allies[index] : 0; }

    void AddChangeListener(PartyChangeListener* listener) { m_changeListeners.push_back(listener); }
    void RemoveChangeListener(PartyChangeListener* listener);
    // Asks for the party of a party setting row; the listeners hear when it is made.
    void RequestPartySetting(int32_t setting) { m_requestedSetting = setting; }
    int32_t GetRequestedSetting() const { return m_requestedSetting; }
    // The requested change is made: every listener hears it (a listener may leave meanwhile).
    void CompletePartyChange();
    // Places the members by a placement row (with flag bit 3 and the stored value).
    void PlaceMembers(int32_t placement, bool flagBit3, uint32_t storedValue)
    {
        m_placement = placement;
        (void)flagBit3, (void)storedValue;
    }
    int32_t GetLastPlacement() const { return m_placement; }
    uint32_t& Flags() { return m_flags; }
    // Flag 0x80: the party's automatic recovery uses the leader's action group, not items.
    static constexpr uint32_t kFlagGroupRecovery = 0x80;
    // The entity that speaks for the party (0: none).
    uint32_t currentSpeakerId = 0;
    // The return-location value the fall recovery writes before a restart.
    uint32_t returnValue = 0;
    // Party members by member id (0x01000000 | character row id): their current entity ids.
    void AddMember(uint32_t memberId, uint32_t entityId) { m_members.push_back({memberId, entityId}); }
    // The entity id of the member, or 0.
    uint32_t FindMember(uint32_t memberId) const
    {
        for (const auto& member : m_members) {
            if (member.first == memberId) {
                return member.second;
            }
        }
        return 0;
    }
    uint32_t GetStoredValue() const { return m_storedValue; }
    // Every member as (member id, entity id), in the order they joined.
    const std::vector<std::pair<uint32_t, uint32_t>>& GetMembers() const { return m_members; }

private:
    std::vector<PartyChangeListener*> m_changeListeners;
    std::vector<std::pair<uint32_t, uint32_t>> m_members;
    int32_t m_requestedSetting = 0;
    int32_t m_placement = 0;
    uint32_t m_flags = 0;
    uint32_t m_storedValue = 0;
    static constexpr uint32_t kMaxAllies = 8;
    // The ally's index in the list; the count when it is not listed.
    uint32_t FindAlly(uint32_t id) const;
    uint32_t m_leaderId = 0;
    uint32_t m_allies[kMaxAllies] = {};
    uint32_t m_allyCount = 0;
};

extern PartySystem* g_partySystem;
