#pragma once
// StatusEffectSystem: the status effects. One instance, created by the world-system builder and
// reached through g_statusEffectSystem from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class StatusEffectSystem : public WorldObject<StatusEffectSystem> {
public:
    StatusEffectSystem() = default;
    ~StatusEffectSystem() override;
};

extern StatusEffectSystem* g_statusEffectSystem;
