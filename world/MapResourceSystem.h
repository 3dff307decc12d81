#pragma once
// MapResourceSystem: the map folder resources of the placed-object layers. One instance, created by
// the world-system builder and reached through g_mapResourceSystem from then until the builder's
// destroy pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class MapResourceSystem : public WorldObject<MapResourceSystem> {
public:
    MapResourceSystem() = default;
    ~MapResourceSystem() override;
};

extern MapResourceSystem* g_mapResourceSystem;
