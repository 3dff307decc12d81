#pragma once
// PlacedObjectEventRelay: relays game event 304 to placed objects. One instance, created by the
// world-system builder and reached through g_placedObjectEventRelay from then until the builder's
// destroy pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class PlacedObjectEventRelay : public WorldObject<PlacedObjectEventRelay> {
public:
    PlacedObjectEventRelay() = default;
    ~PlacedObjectEventRelay() override;
};

extern PlacedObjectEventRelay* g_placedObjectEventRelay;
