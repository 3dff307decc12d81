#pragma once
// PlacedObjectRegistry: the placed objects of the loaded map by layer. One instance, created by the
// world-system builder and reached through g_placedObjectRegistry from then until the builder's
// destroy pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class PlacedObjectRegistry : public WorldObject<PlacedObjectRegistry> {
public:
    PlacedObjectRegistry() = default;
    ~PlacedObjectRegistry() override;
};

extern PlacedObjectRegistry* g_placedObjectRegistry;
