#pragma once
// ProgressQueue: the queue of progress snapshots. One instance, created by the world-system builder
// and reached through g_progressQueue from then until the builder's destroy pass; its world-system
// operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class ProgressQueue : public WorldObject<ProgressQueue> {
public:
    ProgressQueue() = default;
    ~ProgressQueue() override;
};

extern ProgressQueue* g_progressQueue;
