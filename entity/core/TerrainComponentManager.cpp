#include "entity/core/TerrainComponentManager.h"

#include <algorithm>

#include "game/loop/FrameStepRegistry.h"
#include "physics/DeferredBody.h"
#include "platform/core/DeltaTimer.h"
#include "render/GraphicsParameterManager.h"
#include "world/StreamingLayers.h"
#include "world/WorldSectorGrid.h"
#include "world/WorldStreamingSystem.h"

namespace {

void RunTerrainStreaming(void* manager, DeltaTimer&)
{
    static_cast<TerrainComponentManager*>(manager)->UpdateStreamingPhase();
}

void RunTerrainCacheExpiry(void* manager, DeltaTimer& timer)
{
    static_cast<TerrainComponentManager*>(manager)->ExpireCachePhase(static_cast<float>(timer.DeltaSeconds()));
}

}  // namespace

TerrainComponentManager::~TerrainComponentManager() { UnregisterFrameSteps(); }

bool TerrainComponentManager::Initialize()
{
    if (!PooledComponentManager::Initialize())
        return false;
    FrameDelegate streaming;
    streaming.BindObjectFunction(this, &RunTerrainStreaming);
    FrameDelegate cache;
    cache.BindObjectFunction(this, &RunTerrainCacheExpiry);
    m_stepsRegistered = RegisterFrameStep(FrameStep::kComponentType24ManagerStep1, streaming) &&
                        RegisterFrameStep(FrameStep::kComponentType24ManagerStep2, cache);
    return true;
}

void TerrainComponentManager::Release()
{
    UnregisterFrameSteps();
    PooledComponentManager::Release();
}

void TerrainComponentManager::UnregisterFrameSteps()
{
    if (!m_stepsRegistered)
        return;
    UnregisterFrameStep(FrameStep::kComponentType24ManagerStep1);
    UnregisterFrameStep(FrameStep::kComponentType24ManagerStep2);
    m_stepsRegistered = false;
}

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
