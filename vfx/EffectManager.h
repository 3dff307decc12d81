#pragma once
// EffectManager: the gameplay effect instances. One instance, created by the world-system builder
// and reached through g_effectManager from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class EffectManager : public WorldObject<EffectManager> {
public:
    EffectManager() = default;
    ~EffectManager() override;
};

extern EffectManager* g_effectManager;
