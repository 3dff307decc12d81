#include "world/MapManager.h"

#include <algorithm>

#include "game/loop/FrameStepRegistry.h"
#include "world/LoadedMap.h"
#include "world/StageListener.h"

MapManager* g_mapManager = nullptr;

MapManager::~MapManager()
{
    Shutdown();
    g_mapManager = nullptr;
}

bool MapManager::Initialize()
{
    if (!m_stepRegistered) {
        FrameDelegate step;
        step.BindMember<MapManager, &MapManager::AdvanceStep>(this);
        m_stepRegistered = RegisterFrameStep(FrameStep::kMapManagerStep, step);
    }
    return true;
}

void MapManager::Shutdown()
{
    if (m_stepRegistered) {
        UnregisterFrameStep(FrameStep::kMapManagerStep);
        m_stepRegistered = false;
    }
}

void MapManager::AddListener(StageListener* listener)
{
    if (listener != nullptr) {
        m_listeners.push_back(listener);
    }
}

void MapManager::RemoveListener(StageListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void MapManager::NotifyStageLeft()
{
    // A listener may remove itself while it is told: walk a copy.
    const std::vector<StageListener*> listeners = m_listeners;
    for (StageListener* listener : listeners) {
        listener->OnStageLeft();
    }
}

bool MapManager::RequestTransition(const MapTransitionRequest& request)
{
    if (IsMapLoadInProgress() || m_hasPending) {
        return false;
    }
    m_pending = request;
    m_hasPending = true;
    return true;
}

const LoadedMap* MapManager::FindLoadedMapForLayer(uint8_t worldIndex) const
{
    if (IsMapLoadInProgress()) {
        return nullptr;
    }
    for (const LoadedMap* map : {m_currentMap, m_pendingMap}) {
        if (map != nullptr && map->worldIndex == worldIndex) {
            return map;
        }
    }
    return nullptr;
}
