#pragma once
// StreamingLodSystem: the streaming level-of-detail states. One instance, created by the world-
// system builder and reached through g_streamingLodSystem from then until the builder's destroy
// pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class StreamingLodSystem : public WorldObject<StreamingLodSystem> {
public:
    StreamingLodSystem() = default;
    ~StreamingLodSystem() override;
};

extern StreamingLodSystem* g_streamingLodSystem;
