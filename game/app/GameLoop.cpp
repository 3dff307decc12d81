#include "game/app/GameLoop.h"

#include "render/movie/MovieRegistry.h"
#include "data/resource/ResourceCache.h"

#include <new>

#include "game/jobs/GameJobSystem.h"
#include "game/jobs/JobTable.h"
#include "game/app/GameLoopHooks.h"
#include "game/loop/WorldObjectBuilder.h"
#include "game/loop/WorldSystem.h"
#include "data/tables/DataTableManager.h"
#include "entity/core/EntityHandleRegistry.h"
#include "entity/core/EntityManager.h"
#include "game/app/GameServiceSteps.h"
#include "platform/core/DeltaTimer.h"
#include "platform/input/InputSystem.h"
#include "ui/UiFlowManager.h"

GameLoop* g_gameLoop = nullptr;

// ---- FramePhaseSet -------------------------------------------------------------------------

FramePhaseSet::FramePhaseSet() { m_nodes.reserve(kPhaseCount); }

FramePhaseSet::~FramePhaseSet()
{
    DestroyNodes();
    for (uint32_t i = kPhaseCount; i-- > 0;) {
        m_heads[i].Unbind();
    }
}

PhaseNode* FramePhaseSet::AddNode(uint32_t phase)
{
    if (phase >= kPhaseCount) {
        return nullptr;
    }
    PhaseNode* node = new (std::nothrow) PhaseNode();
    if (node == nullptr) {
        return nullptr;
    }
    PhaseNode* last = &m_heads[phase];
    while (last->Next() != nullptr) {
        last = last->Next();
    }
    node->LinkAfter(last);
    m_nodes.push_back(node);
    return node;
}

void FramePhaseSet::DestroyNodes()
{
    for (PhaseNode* node : m_nodes) {
        delete node;
    }
    m_nodes.clear();
}

// ---- GameLoop ------------------------------------------------------------------------------

GameLoop::GameLoop()
{
    m_clock.Reset();
    g_gameFrameClock = &m_clock;
    g_gameLoop = this;
}

GameLoop::~GameLoop()
{
    m_phases.DestroyNodes();
    if (g_gameFrameClock == &m_clock) {
        g_gameFrameClock = nullptr;
    }
    if (g_gameLoop == this) {
        g_gameLoop = nullptr;
    }
}

void GameLoop::RunPhases(DeltaTimer& timer)
{
    const FrameClockState& applied = m_clock.applied;
    for (uint32_t phase = 0; phase < FramePhaseSet::kPhaseCount; ++phase) {
        PhaseNode* next = nullptr;
        for (PhaseNode* node = m_phases.FirstNode(phase); node != nullptr; node = next) {
            next = node->Next();
            if (!node->IsBound()) {
                continue;
            }
            // The runner reads the applied state afresh for every node: the node of phase 141
            // changes it in the middle of the walk.
            const bool held = applied.overrideCounter <= 0 &&
                              (node->HoldMask() & applied.holdFlags & FrameClockState::kHoldFlagBits) != 0;
            if (held && !node->RunsWhileHeld()) {
                continue;
            }
            DeltaTimer copy = timer;
            if (held) {
                copy.delta = 0;
            } else if (applied.fixedStepFlag != 0) {
                const int64_t step = static_cast<int64_t>(static_cast<double>(applied.fixedStep) * 300000.0 + 0.5);
                copy.delta = step < 0 ? 0 : step;
            } else {
                float scale = 1.0f;
                for (int c = 0; c < FrameClockState::kChannelCount; ++c) {
                    if (node->ChannelMask() & (1u << c)) {
                        scale *= applied.channelFactors[c];
                    }
                }
                copy.timeScale = scale;
            }
            node->Invoke(copy);
        }
    }
}

bool GameLoop::Update(DeltaTimer& timer)
{
    SettleRendererFrameJob();
    bool failed = false;
    StepStartup(failed);
    if (failed) {
        return false;
    }
    RunPhases(timer);
    return true;
}

void GameLoop::StepStartup(bool& failed)
{
    switch (m_startupState) {
    case kWaitingForData:
        // Waits for the data tables (a program without a table manager has none to wait for);
        // the environment-query definitions join this wait once the query system exists.
        if (DataTableManager::Get() != nullptr && !DataTableManager::IsLoadFinished()) {
            return;
        }
        if (m_builder != nullptr) {
            m_builder->OnDataTablesLoaded();
        }
        m_startupState = kDataReady;
        break;
    case kDataReady:
        if (m_builder != nullptr) {
            m_builder->OnDataTablesReady();
        }
        if (!RunDataReadyPass()) {
            failed = true;
            return;
        }
        m_startupState = kLoadingSystemSave;
        break;
    case kLoadingSystemSave:
        // The system save is loaded here once the game data exists.
        m_startupState = kLoadingConfiguration;
        break;
    case kLoadingConfiguration:
        m_startupState = kRequestingSaveExamination;
        break;
    case kRequestingSaveExamination:
        m_startupState = kWaitingForSystems;
        break;
    case kWaitingForSystems:
        if (!PollReadyPass()) {
            return;
        }
        if (!RunStartPass()) {
            failed = true;
            return;
        }
        m_startupState = kRunning;
        if (m_focusLost) {
            m_clock.requested.SetHoldFlag(1);
        }
        break;
    default:
        break;
    }
}

bool GameLoop::RunDataReadyPass()
{
    for (WorldSystem* system : m_worldSystems) {
        if (system != nullptr && !system->OnDataReady()) {
            return false;
        }
    }
    return m_hooks == nullptr || m_hooks->OnDataReady();
}

bool GameLoop::PollReadyPass()
{
    for (WorldSystem* system : m_worldSystems) {
        if (system != nullptr && !system->IsReady()) {
            return false;
        }
    }
    return m_hooks == nullptr || m_hooks->IsReady();
}

bool GameLoop::RunStartPass()
{
    m_clock.requested.ClearHoldFlag(0);
    for (WorldSystem* system : m_worldSystems) {
        if (system != nullptr && !system->Start()) {
            return false;
        }
    }
    if (m_hooks != nullptr && !m_hooks->Start()) {
        return false;
    }
    // The map manager's first transition is requested here once it exists.
    return true;
}

void GameLoop::OnFocusChanged(bool minimised, bool inactive, const char* activityText)
{
    (void)activityText;  // activity reports go to the progress queue once the online services exist
    const bool lost = minimised || inactive;
    if (m_startupState != kRunning) {
        m_focusLost = lost;
        return;
    }
    if (lost != m_focusLost) {
        if (lost) {
            m_clock.requested.SetHoldFlag(1);
        } else {
            m_clock.requested.ClearHoldFlag(1);
        }
        // Sound is told here once it exists. Movies pause with the window and play on when it
        // is back, unless something else holds them (hold flag 2).
        if (g_movieRegistry != nullptr) {
            if (lost) {
                g_movieRegistry->PauseAll();
            } else if ((m_clock.applied.holdFlags & (1u << 2)) == 0) {
                g_movieRegistry->ResumeAll();
            }
        }
        if (g_uiFlowManager != nullptr) {
            // The game takes no input while its window is away; it gets back what it had.
            InputSystem* input = InputSystem::Get();
            uint8_t enabled = m_savedInputEnabled;
            if (lost) {
                m_savedInputEnabled = input != nullptr ? input->InputEnabled() : 1;
                enabled = 0;
            }
            if (input != nullptr)
                input->SetInputEnabled(enabled);
        }
        m_focusLost = lost;
    }
}

void GameLoop::Shutdown()
{
    // A render-side job left waiting for its hook would hold the late jobs forever.
    SettleRendererFrameJob();
    if (g_jobTable != nullptr) {
        g_jobTable->WaitAll();
    }
    // No release is deferred from here on, and what the cache still held is let go now.
    if (g_resourceCache != nullptr) {
        g_resourceCache->Suspend();
    }
    // Every entity goes before any system stops, so that component and listener callbacks still
    // find the systems they talk to; the id state starts over.
    if (g_entityManager != nullptr) {
        g_entityManager->DestroyAllEntities();
    }
    // Handles held past this point name nothing: every one is reset and the registry's lists
    // and map are emptied.
    if (g_entityHandleRegistry != nullptr) {
        g_entityHandleRegistry->ResetAllHandles();
    }
    if (m_hooks != nullptr) {
        m_hooks->BeginShutdown();
    }
    if (m_builder != nullptr) {
        m_builder->RunShutdownPass();
    } else {
        for (auto it = m_worldSystems.rbegin(); it != m_worldSystems.rend(); ++it) {
            if (*it != nullptr) {
                (*it)->Shutdown();
            }
        }
    }
    if (m_hooks != nullptr) {
        m_hooks->EndShutdown();
        m_hooks = nullptr;
    }
    if (m_builder != nullptr) {
        m_builder->RunPostShutdownPass();
        m_builder->RunDestroyPass();
    } else {
        for (auto it = m_worldSystems.rbegin(); it != m_worldSystems.rend(); ++it) {
            if (*it != nullptr) {
                (*it)->PostShutdown();
            }
        }
    }
    m_worldSystems.clear();
    UnregisterGameServiceSteps();
    // The table and the pools go last; the phase nodes stay until the phase set is destroyed
    // and are not run again.
    JobTable::Destroy();
    if (m_ownsJobSystem) {
        delete g_gameJobSystem;
        m_ownsJobSystem = false;
    }
    if (m_builder != nullptr) {
        m_builder->DestroyFrontObjects();
    }
}
