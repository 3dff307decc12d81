#include "entity/core/NavigationAgentComponentManager.h"

#include <mutex>
#include <thread>

#include "entity/core/ComponentPass.h"
#include "entity/core/Entity.h"
#include "entity/core/ManagerFrameSteps.h"
#include "game/loop/FrameStepRegistry.h"
#include "nav/AiMovementSystem.h"
#include "nav/NavigationSystem.h"

NavigationAgentComponentManager::~NavigationAgentComponentManager()
{
    WaitForWorker();
    UnregisterStepsOf(this, {FrameStep::kNavigationAgentComponentManagerStep1,
                             FrameStep::kNavigationAgentComponentManagerStep2});
}

bool NavigationAgentComponentManager::Initialize()
{
    if (!PooledComponentManager::Initialize()) {
        return false;
    }
    m_workerJob.SetFunction(Callable<void()>::FromFunctor([this] { RunWorkerSteps(); }));
    FrameDelegate gameThread;
    gameThread.BindMember<NavigationAgentComponentManager, &NavigationAgentComponentManager::GameThreadPhase>(this);
    FrameDelegate worker;
    worker.BindMember<NavigationAgentComponentManager, &NavigationAgentComponentManager::WorkerPhase>(this);
    RegisterFrameStep(FrameStep::kNavigationAgentComponentManagerStep1, gameThread);
    RegisterFrameStep(FrameStep::kNavigationAgentComponentManagerStep2, worker);
    return true;
}

void NavigationAgentComponentManager::Release()
{
    WaitForWorker();
    UnregisterStepsOf(this, {FrameStep::kNavigationAgentComponentManagerStep1,
                             FrameStep::kNavigationAgentComponentManagerStep2});
    PooledComponentManager::Release();
}

void NavigationAgentComponentManager::OnBeforeActivation(EntityManager&, Entity& entity)
{
    if (auto* component = static_cast<NavigationAgentComponent*>(FindComponent(entity.GetId()))) {
        component->Register();
    }
}

void NavigationAgentComponentManager::WaitForWorker()
{
    if (m_workerRunning) {
        m_workerJob.Wait();
        m_workerRunning = false;
    }
}

void NavigationAgentComponentManager::GameThreadPhase(DeltaTimer& timer)
{
    if (g_navigationSystem == nullptr) {
        return;
    }
    while (!g_navigationSystem->ready) {
        std::this_thread::yield();
    }
    WaitForWorker();
    g_navigationSystem->frameMarker = false;
    for (Component* component : GetLiveList()) {
        ComponentAs<NavigationAgentComponent>(component)->PreUpdate();
    }
    for (Component* component : GetLiveList()) {
        ComponentAs<NavigationAgentComponent>(component)->Update(ScaledForEntity(timer, *component));
    }
}

void NavigationAgentComponentManager::WorkerPhase(DeltaTimer&)
{
    WaitForWorker();
    m_workerRunning = StartOnGamePool(m_workerJob);
}

void NavigationAgentComponentManager::RunWorkerSteps()
{
    for (Component* component : GetLiveList()) {
        ComponentAs<NavigationAgentComponent>(component)->WorkerStep();
    }
    if (g_aiMovementSystem != nullptr) {
        std::lock_guard<std::mutex> lock(g_aiMovementSystem->GetLock());
        g_aiMovementSystem->SynchronizeAgents();
    }
}
