#pragma once
// AbilityLevels: the learned ability levels. One instance, created by the world-system builder and
// reached through g_abilityLevels from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include <cstdint>
#include <map>

#include "game/world/WorldObject.h"

class AbilityLevels : public WorldObject<AbilityLevels> {
public:
    AbilityLevels() = default;
    ~AbilityLevels() override;

    uint32_t GetLevel(uint32_t ability) const;
    void SetLevel(uint32_t ability, uint32_t level) { m_levels[ability] = level; }

private:
    std::map<uint32_t, uint32_t> m_levels;
};

extern AbilityLevels* g_abilityLevels;

// The learned level of an ability; 0 when it is not available (or without the ability levels).
uint32_t GetAbilityLevel(const AbilityLevels* levels, uint32_t ability);
