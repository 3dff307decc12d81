#include "game/app/GameServiceListeners.h"

#include "game/services/CommandSequenceSystem.h"
#include "game/services/GraphicsPresetSystem.h"
#include "game/services/PracticeStageSystem.h"
#include "story/EventBus.h"
#include "story/ScriptSystem.h"
#include "world/MapManager.h"

void GameServiceListeners::Attach()
{
    if (m_attached) {
        return;
    }
    if (g_mapManager != nullptr) {
        g_mapManager->AddListener(this);
    }
    if (g_eventBus != nullptr) {
        g_eventBus->AddListener(this);
    }
    m_attached = true;
}

void GameServiceListeners::Detach()
{
    if (!m_attached) {
        return;
    }
    if (g_mapManager != nullptr) {
        g_mapManager->RemoveListener(this);
    }
    if (g_eventBus != nullptr) {
        g_eventBus->RemoveListener(this);
    }
    m_attached = false;
}

void GameServiceListeners::OnMapSetUp(uint64_t mapId)
{
    if (g_graphicsPresetSystem != nullptr) {
        g_graphicsPresetSystem->OnMapSetUp(mapId);
    }
    if (g_practiceStageSystem != nullptr) {
        g_practiceStageSystem->OnMapSetUp(mapId);
    }
}

void GameServiceListeners::OnStageEntered()
{
    if (g_practiceStageSystem != nullptr) {
        g_practiceStageSystem->OnStageEntered();
    }
}

void GameServiceListeners::OnStageLoaded()
{
    if (g_practiceStageSystem != nullptr) {
        g_practiceStageSystem->OnStageReset();
    }
}

void GameServiceListeners::OnMapLoadStep15()
{
    if (g_graphicsPresetSystem != nullptr) {
        g_graphicsPresetSystem->OnStageLeaving();
    }
    if (g_practiceStageSystem != nullptr) {
        g_practiceStageSystem->OnStageLeaving();
    }
}

void GameServiceListeners::OnStageLeft()
{
    if (g_commandSequenceSystem != nullptr) {
        g_commandSequenceSystem->OnStageLeft();
    }
    // The script system's sub-managers hear that the map was left (a held music layer resumes).
    if (g_scriptSystem != nullptr) {
        g_scriptSystem->NotifyMapLeft(false);
    }
}

void GameServiceListeners::OnGameEvent(const GameEvent& event)
{
    if (g_commandSequenceSystem != nullptr) {
        g_commandSequenceSystem->OnGameEvent(event.GetEventId());
    }
}
