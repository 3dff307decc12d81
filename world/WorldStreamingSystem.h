#pragma once
// WorldStreamingSystem: the distance-driven world streaming cells. One instance, created by the
// world-system builder and reached through g_worldStreamingSystem from then until the builder's
// destroy pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"
#include "world/StreamingLayers.h"

class WorldStreamingSystem : public WorldObject<WorldStreamingSystem> {
public:
    WorldStreamingSystem() = default;
    ~WorldStreamingSystem() override;

    StreamingLayers streamingLayers;
};

extern WorldStreamingSystem* g_worldStreamingSystem;
