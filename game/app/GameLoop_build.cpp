// Building the game's world at start-up.
#include <new>

#include "game/jobs/GameJobSystem.h"
#include "game/jobs/JobTable.h"
#include "game/app/GameLoop.h"
#include "game/app/GameLoopHooks.h"
#include "game/app/GameServiceSteps.h"
#include "game/loop/WorldObjectBuilder.h"
#include "game/loop/WorldSystem.h"
#include "data/tables/DataTableManager.h"
#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MemoryManager.h"

bool GameLoop::BuildWorldSystems(GameLoopHooks* hooks, uint32_t gameWorkers)
{
    // The job system and its table exist before every world system, so their constructors and
    // Initialize calls may use the worker pools.
    if (m_builder != nullptr && !m_builder->CreateFrontObjects()) {
        return false;
    }
    if (g_gameJobSystem != nullptr) {
        return false;
    }
    GameJobSystem* jobs = new (std::nothrow) GameJobSystem();
    if (jobs == nullptr) {
        return false;
    }
    m_ownsJobSystem = true;
    if (!jobs->Start(gameWorkers) || !JobTable::Create()) {
        return false;
    }
    if (m_builder != nullptr && !m_builder->CreateWorldSystems(*this)) {
        return false;
    }
    m_hooks = hooks;
    if (m_builder != nullptr) {
        if (!m_builder->RunInitializePass() || !m_builder->FinishStartUp()) {
            return false;
        }
    } else {
        for (WorldSystem* system : m_worldSystems) {
            if (system != nullptr && !system->Initialize()) {
                return false;
            }
        }
    }
    if (m_hooks != nullptr && !m_hooks->Initialize()) {
        return false;
    }
    // The tables load in the background while the first frames run; the result is not needed
    // here, start-up state 1 waits for the load to finish.
    if (DataTableManager* tables = DataTableManager::Get()) {
        MemoryManager* memory = GetMemoryManager();
        tables->LoadRootList(memory != nullptr ? memory->GetLargeSharedAllocator() : nullptr);
    }
    m_startupState = kWaitingForData;
    RegisterGameServiceSteps();
    if (!BuildFramePhaseGraph()) {
        return false;
    }
    m_clock.requested.SetHoldFlag(0);
    m_clock.applied.SetHoldFlag(0);
    return true;
}
