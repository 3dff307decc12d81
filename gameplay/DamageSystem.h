#pragma once
// DamageSystem: damage application and engagement counting. One instance, created by the world-
// system builder and reached through g_damageSystem from then until the builder's destroy pass; its
// world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class DamageSystem : public WorldObject<DamageSystem> {
public:
    DamageSystem() = default;
    ~DamageSystem() override;
};

extern DamageSystem* g_damageSystem;
