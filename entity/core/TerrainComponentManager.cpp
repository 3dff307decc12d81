#include "entity/core/TerrainComponentManager.h"

#include <algorithm>

#include "physics/DeferredBody.h"
#include "render/GraphicsParameterManager.h"
#include "world/StreamingLayers.h"
#include "world/WorldSectorGrid.h"
#include "world/WorldStreamingSystem.h"

void TerrainComponentManager::SetCondition(bool set, uint32_t bit)
{
    if (bit >= kConditionBits) {
        return;
    }
    const bool wasAll = m_conditions == kAllConditions;
    m_conditions = set ? (m_conditions | (1u << bit)) : (m_conditions & ~(1u << bit));
    const bool all = m_conditions == kAllConditions;
    if (all != wasAll) {
        ApplyConditions(all);
    }
}

void TerrainComponentManager::ApplyConditions(bool all)
{
    if (g_graphicsParameterManager != nullptr) {
        if (ViewParameterState* view = g_graphicsParameterManager->FindViewParameters(g_graphicsParameterManager->GetCurrentViewId())) {
            view->flags = all ? (view->flags | kViewFlag) : (view->flags & ~kViewFlag);
        }
    }
    for (uint64_t i = 0; i < GetLiveList().Size(); ++i) {
        if (DeferredBody* second = GetLive(i)->GetSecondQuery()) {
            second->SetLayerEnabled(0, all);
        }
    }
}

void TerrainComponentManager::UpdateStreamingPhase()
{
    Vector3 focus;
    if (g_worldSectorGrid != nullptr) {
        const WorldPosition* override = g_worldSectorGrid->GetFocusOverride();
        const WorldPosition* position = override != nullptr && override->HasSector() ? override : g_worldSectorGrid->GetStreamingFocus(0);
        if (position != nullptr) {
            focus = position->GetAbsolutePosition();
        }
    }
    float radius = kStreamingMargin;
    if (g_worldStreamingSystem != nullptr) {
        if (const StreamingLayer* layer = g_worldStreamingSystem->streamingLayers.FirstActive()) {
            radius += std::max(layer->radii[0], layer->radii[1]);
        }
    }
    for (uint64_t i = 0; i < GetLiveList().Size(); ++i) {
        GetLive(i)->UpdateStreaming(focus, radius);
    }
}

void TerrainComponentManager::ExpireCachePhase(float frameSeconds)
{
    for (uint64_t i = 0; i < GetLiveList().Size(); ++i) {
        GetLive(i)->ExpireCache(frameSeconds);
    }
}
