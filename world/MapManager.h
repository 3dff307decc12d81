#pragma once
// MapManager: map changes. One instance, created by the world-system builder and reached through
// g_mapManager from then until the builder's destroy pass; its world-system operations do nothing
// yet. Main thread only.
#include "game/world/WorldObject.h"

class MapManager : public WorldObject<MapManager> {
public:
    MapManager() = default;
    ~MapManager() override;
};

extern MapManager* g_mapManager;
