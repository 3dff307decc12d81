#pragma once
// NavigationAgentComponentManager: the pool of type 19 (160, growth 16) and the agents' frame
// work: its first step (game thread) waits until the navigation service is ready and the last
// worker job is done, runs every component's pre-update and then, when the service is ready,
// every component's update with the frame timer scaled by the entity's time scale; its second
// step re-arms one EventJob that runs every component's worker step and then the AI movement
// service's synchronisation under that service's lock. Components register with the service
// before their entity is activated. Main thread, but for the worker job.
#include "entity/core/NavigationAgentComponent.h"
#include "entity/core/PooledComponentManager.h"
#include "platform/jobs/CallableJobs.h"

class NavigationAgentComponentManager final : public PooledComponentManager<NavigationAgentComponent> {
public:
    using PooledComponentManager::PooledComponentManager;
    ~NavigationAgentComponentManager() override;

    bool Initialize() override;
    void Release() override;
    void OnBeforeActivation(EntityManager& manager, Entity& entity) override;

    // Pre-update, then update.
    void GameThreadPhase(DeltaTimer& timer);
    // Re-arms and starts the worker job.
    void WorkerPhase(DeltaTimer& timer);
    // The job's body: every worker step, then the AI movement synchronisation.
    void RunWorkerSteps();
    // Waits for a worker job still running.
    void WaitForWorker();

private:
    EventJob m_workerJob;
    bool m_workerRunning = false;
};
