#pragma once
// AiQueryDirector: the AI environment queries. One instance, created by the world-system builder
// and reached through g_aiQueryDirector from then until the builder's destroy pass; its world-
// system operations do nothing yet. Main thread only.
#include <cstdint>
#include <vector>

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

    // Rewards of defeated characters: the pending reward entries, and the drop placements: the
    // entities queued for a placement and the placement requests {kind, reward id}.
    static constexpr uint32_t kDropPlacementKind = 1;
    static constexpr uint32_t kDropPlacementQuery = 126;
    struct PlacementRequest {
        uint32_t kind = 0;
        uint32_t rewardId = 0;
    };
    void AddPendingReward(uint32_t rewardId) { pendingRewards.push_back(rewardId); }
    // Queues the entity and a placement request of kind 1 for the reward at the default
    // positions, then starts the next placement query when none runs.
    void QueueDropPlacement(uint32_t entityId, uint32_t rewardId);
    // Starts the placement query (environment query 126) for the first queued entity unless one
    // runs or nothing is queued.
    void StartNextPlacementQuery();
    std::vector<uint32_t> pendingRewards;
    std::vector<uint32_t> placementEntities;
    std::vector<PlacementRequest> placementRequests;
    // The environment query that runs (0: idle).
    uint32_t runningQuery = 0;
};

extern AiQueryDirector* g_aiQueryDirector;
