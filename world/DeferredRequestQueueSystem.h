#pragma once
// DeferredRequestQueueSystem: deferred request queues and per-view data. One instance, created by
// the world-system builder and reached through g_deferredRequestQueueSystem from then until the
// builder's destroy pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class DeferredRequestQueueSystem : public WorldObject<DeferredRequestQueueSystem> {
public:
    DeferredRequestQueueSystem() = default;
    ~DeferredRequestQueueSystem() override;
};

extern DeferredRequestQueueSystem* g_deferredRequestQueueSystem;
