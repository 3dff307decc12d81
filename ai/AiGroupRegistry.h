#pragma once
// AiGroupRegistry: the AI groups (at most 64), each a set of member entities with an engaged
// byte. One instance, created by the world-system builder and reached through
// g_aiGroupRegistry from then until the builder's destroy pass. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "game/world/WorldObject.h"

class AiGroup {
public:
    explicit AiGroup(uint32_t id) : m_id(id) {}
    uint32_t GetId() const { return m_id; }
    // Adds the member once; removing forgets every entry of it.
    void AddMember(uint32_t entityId);
    void RemoveMember(uint32_t entityId);
    bool HasMember(uint32_t entityId) const;
    uint32_t GetMemberCount() const { return static_cast<uint32_t>(m_members.size()); }
    uint32_t GetMember(uint32_t i) const { return i < m_members.size() ? m_members[i] : 0; }
    // Sets the engaged byte and sends every living, undefeated member that is not in battle
    // into it: the player's character and members that engage at once to battle mode 3, the
    // others to mode 2 (they draw after a short delay).
    void EngageAll();

    uint8_t engaged = 0;

private:
    uint32_t m_id;
    std::vector<uint32_t> m_members;
};

class AiGroupRegistry : public WorldObject<AiGroupRegistry> {
public:
    static constexpr uint32_t kMaxGroups = 64;

    AiGroupRegistry() = default;
    ~AiGroupRegistry() override;

    // The group of that id, made when there is none yet; null when 64 groups exist already.
    AiGroup* CreateGroup(uint32_t id);
    AiGroup* FindGroup(uint32_t id) const;
    // The group that has the entity as a member, or null.
    AiGroup* FindGroupOfMember(uint32_t entityId) const;

private:
    std::vector<std::unique_ptr<AiGroup>> m_groups;
};

extern AiGroupRegistry* g_aiGroupRegistry;
