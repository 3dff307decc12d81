#pragma once
// PlacedObjectWorldSystemA: the placed-object streaming work (first system). One instance, created
// by the world-system builder and reached through g_placedObjectWorldSystemA from then until the
// builder's destroy pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class PlacedObjectWorldSystemA : public WorldObject<PlacedObjectWorldSystemA> {
public:
    PlacedObjectWorldSystemA() = default;
    ~PlacedObjectWorldSystemA() override;
};

extern PlacedObjectWorldSystemA* g_placedObjectWorldSystemA;
