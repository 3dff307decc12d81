#pragma once
// EffectPresetSystem: the effect preset tables. One instance, created by the world-system builder
// and reached through g_effectPresetSystem from then until the builder's destroy pass; its world-
// system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class EffectPresetSystem : public WorldObject<EffectPresetSystem> {
public:
    EffectPresetSystem() = default;
    ~EffectPresetSystem() override;
};

extern EffectPresetSystem* g_effectPresetSystem;
