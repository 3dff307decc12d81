#pragma once
// StageModeSystem: the stage (score-attack) mode. One instance, created by the world-system builder
// and reached through g_stageModeSystem from then until the builder's destroy pass; its world-
// system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class StageModeSystem : public WorldObject<StageModeSystem> {
public:
    StageModeSystem() = default;
    ~StageModeSystem() override;
};

extern StageModeSystem* g_stageModeSystem;
