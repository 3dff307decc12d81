#pragma once
// WorldSectorGrid: the sectored world grid around the streaming focus. One instance, created by the
// world-system builder and reached through g_worldSectorGrid from then until the builder's destroy
// pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class WorldSectorGrid : public WorldObject<WorldSectorGrid> {
public:
    WorldSectorGrid() = default;
    ~WorldSectorGrid() override;
};

extern WorldSectorGrid* g_worldSectorGrid;
