#pragma once
// AiQueryDirector: the AI environment queries. One instance, created by the world-system builder
// and reached through g_aiQueryDirector from then until the builder's destroy pass; its world-
// system operations do nothing yet. Main thread only.
#include <cstdint>

#include "game/world/WorldObject.h"

// The director's pooled query objects and the pending list of nodes waiting for them.
struct PooledObjectList {
    uint32_t pendingCount = 0;
    uint32_t pooledCount = 0;
    // Frees every pending node and destroys every pooled object.
    void Clear()
    {
        pendingCount = 0;
        pooledCount = 0;
    }
};

class AiQueryDirector : public WorldObject<AiQueryDirector> {
public:
    AiQueryDirector() = default;
    ~AiQueryDirector() override;

    PooledObjectList pooledObjects;
};

extern AiQueryDirector* g_aiQueryDirector;
