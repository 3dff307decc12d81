#pragma once
// CombatFollowSystem: the character that combat followers follow (a character whose status
// makes it a leader to follow takes the place) and the state of following it. One instance,
// reached through g_combatFollowSystem while it exists. Main thread only.
#include <cstdint>

#include "game/world/WorldObject.h"

class CombatFollowSystem : public WorldObject<CombatFollowSystem> {
public:
    CombatFollowSystem() = default;
    ~CombatFollowSystem() override;

    // The entity becomes the followed character; the follow state starts over (0).
    void SetFollowed(uint32_t entityId)
    {
        m_followedId = entityId;
        m_followState = 0;
    }
    // No character is followed any more.
    void ForgetFollowed()
    {
        m_followedId = 0;
        m_followState = 0;
    }
    uint32_t GetFollowedId() const { return m_followedId; }
    uint32_t GetFollowState() const { return m_followState; }
    void SetFollowState(uint32_t state) { m_followState = state; }

private:
    uint32_t m_followedId = 0;
    uint32_t m_followState = 0;
};

extern CombatFollowSystem* g_combatFollowSystem;
