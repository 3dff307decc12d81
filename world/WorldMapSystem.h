#pragma once
// WorldMapSystem: the world map. One instance, created by the world-system builder and reached
// through g_worldMapSystem from then until the builder's destroy pass; its world-system operations
// do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class WorldMapSystem : public WorldObject<WorldMapSystem> {
public:
    WorldMapSystem() = default;
    ~WorldMapSystem() override;
};

extern WorldMapSystem* g_worldMapSystem;
