#pragma once
// DeferredRequestWorker: deferred requests and ambient spawns under the frame budget. One instance,
// created by the world-system builder and reached through g_deferredRequestWorker from then until
// the builder's destroy pass; its world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class DeferredRequestWorker : public WorldObject<DeferredRequestWorker> {
public:
    DeferredRequestWorker() = default;
    ~DeferredRequestWorker() override;
};

extern DeferredRequestWorker* g_deferredRequestWorker;
