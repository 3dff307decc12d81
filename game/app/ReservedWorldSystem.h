#pragma once
// ReservedWorldSystem: A world system whose operations do nothing; it keeps its place in the
// creation order. One instance, created by the world-system builder and reached through
// g_reservedWorldSystem from then until the builder's destroy pass; its world-system operations do
// nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class ReservedWorldSystem : public WorldObject<ReservedWorldSystem> {
public:
    ReservedWorldSystem() = default;
    ~ReservedWorldSystem() override;
};

extern ReservedWorldSystem* g_reservedWorldSystem;
