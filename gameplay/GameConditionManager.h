#pragma once
// GameConditionManager: the game conditions. One instance, created by the world-system builder and
// reached through g_gameConditionManager from then until the builder's destroy pass; its world-
// system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

#include <cstdint>
#include <set>

class GameConditionManager : public WorldObject<GameConditionManager> {
public:
    GameConditionManager() = default;
    ~GameConditionManager() override;

    // Whether the game condition of the row holds; the conditions that hold are marked by the
    // progress code. Condition 0 (none) always holds.
    bool IsConditionMet(uint32_t condition) const { return condition == 0 || m_met.count(condition) != 0; }
    void SetConditionMet(uint32_t condition, bool met)
    {
        if (met) {
            m_met.insert(condition);
        } else {
            m_met.erase(condition);
        }
    }

    // The condition word; bit 0 holds the characters in their alternate pose (pose request 1).
    static constexpr uint32_t kAlternatePoseBit = 1u << 0;
    uint32_t conditionWord = 0;

private:
    std::set<uint32_t> m_met;
};

extern GameConditionManager* g_gameConditionManager;
