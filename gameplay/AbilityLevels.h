#pragma once
// AbilityLevels: the learned ability levels. One instance, created by the world-system builder and
// reached through g_abilityLevels from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class AbilityLevels : public WorldObject<AbilityLevels> {
public:
    AbilityLevels() = default;
    ~AbilityLevels() override;
};

extern AbilityLevels* g_abilityLevels;
