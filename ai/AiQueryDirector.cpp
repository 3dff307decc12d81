#include "ai/AiQueryDirector.h"

AiQueryDirector* g_aiQueryDirector = nullptr;

AiQueryDirector::~AiQueryDirector()
{
    g_aiQueryDirector = nullptr;
}

void AiQueryDirector::QueueDropPlacement(uint32_t entityId, uint32_t rewardId)
{
    placementEntities.push_back(entityId);
    placementRequests.push_back(PlacementRequest{kDropPlacementKind, rewardId});
    StartNextPlacementQuery();
}

void AiQueryDirector::StartNextPlacementQuery()
{
    if (runningQuery == 0 && !placementEntities.empty()) {
        runningQuery = kDropPlacementQuery;
    }
}
