#include "game/app/GameFrameSteps.h"

#include "ai/EqsSystem.h"
#include "data/resource/ResourceCache.h"
#include "entity/core/AccessPromptComponent.h"
#include "entity/core/ComponentManagerSet.h"
#include "entity/core/EntityAnchor.h"
#include "entity/core/EntityManager.h"
#include "game/app/GameLoop.h"
#include "game/app/GameLoopHooks.h"
#include "game/jobs/FrameDelegate.h"
#include "gameplay/AttachedObjectSystem.h"
#include "platform/core/DeltaTimer.h"
#include "physics/CollisionQueryManager.h"
#include "platform/app/PlatformApplication.h"
#include "platform/input/InputActionManager.h"
#include "platform/jobs/JobWorkerPool.h"
#include "story/EventActionSystem.h"
#include "story/QuestManager.h"
#include "story/ScriptSystem.h"
#include "ui/UiFrameUpdate.h"
#include "ui/UiStartUp.h"
#include "vfx/EffectManager.h"

namespace {

// The input action that asks for an event action.
constexpr uint32_t kEventActionInput = 17;

void ApplyRequestedClockState(void* clock, DeltaTimer&) { static_cast<GameFrameClock*>(clock)->ApplyRequestedState(); }

void CountDownAccessPrompts(float seconds)
{
    auto& prompts = g_entityManager->GetComponentManagers().AccessPromptComponentManager();
    for (uint64_t i = 0; i < prompts.GetLiveList().Size(); ++i) {
        prompts.GetLive(i)->CountDown(seconds);
    }
}

// Bit 0 of the event-action state: the player pressed the event-action input this frame while an
// entry of kind 1 is offered.
void MarkRequestedEventAction()
{
    EventActionSystem* events = g_eventActionSystem;
    if (events == nullptr) {
        return;
    }
    events->state &= ~EventActionSystem::kStateActionRequested;
    if (events->entries.empty() || !events->active || g_uiStartUp == nullptr) {
        return;
    }
    const InputActionManager* input = InputActionManager::Get();
    if (input == nullptr || !input->state.IsPressed(kEventActionInput)) {
        return;
    }
    for (const EventActionEntry* entry : events->entries) {
        if (entry->GetKind() == 1) {
            events->state |= EventActionSystem::kStateActionRequested;
            return;
        }
    }
}

void RunUiFrameUpdate(const GameLoop& loop, const DeltaTimer& timer)
{
    if (loop.GetStartupState() == GameLoop::kRunning && g_uiStartUp != nullptr) {
        UiFrameUpdate(ScaledSeconds(timer));
    }
}

// The platform's general pool, to which the collision and effect jobs go; null in tools and
// tests without the platform application.
JobWorkerPool* GeneralJobPool()
{
    const PlatformApplication* application = GetPlatformApplication();
    JobWorkerPool* pool = application != nullptr ? application->generalPool : nullptr;
    return pool != nullptr && pool->GetWorkerCount() != 0 ? pool : nullptr;
}

// Re-arms the manager's background job (waiting for a run still going) and starts it on the
// general pool; without one the routine runs here and there is nothing to wait for.
template <class Manager>
void StartBackgroundJob(Manager* manager)
{
    if (manager == nullptr) {
        return;
    }
    EventJob& job = manager->GetBackgroundJob();
    job.Rearm();
    job.SetFunction(Callable<void()>::template FromMethod<Manager, &Manager::RunBackground>(manager));
    JobWorkerPool* pool = GeneralJobPool();
    if (pool != nullptr && pool->Push(&job)) {
        manager->SetBackgroundJobTracked(true);
        return;
    }
    manager->RunBackground();
}

// Waits for a run that was started and not yet waited for.
template <class Manager>
void WaitBackgroundJob(Manager* manager)
{
    if (manager == nullptr || !manager->IsBackgroundJobTracked()) {
        return;
    }
    manager->GetBackgroundJob().Wait();
    manager->SetBackgroundJobTracked(false);
}

void StepCollisionPhysics(void*, DeltaTimer&)
{
    if (g_collisionQueryManager != nullptr) {
        g_collisionQueryManager->StepPhysics();
    }
}

void StartCollisionJobStep(void*, DeltaTimer&) { StartCollisionBackgroundJob(); }
void StartEffectJobStep(void*, DeltaTimer&) { StartEffectBackgroundJob(); }
void WaitCollisionJobStep(void*, DeltaTimer&) { WaitCollisionBackgroundJob(); }
void WaitEffectJobStep(void*, DeltaTimer&) { WaitEffectBackgroundJob(); }

}  // namespace

void StartCollisionBackgroundJob()
{
    // A map load's settle job runs on the same pool as the activation job.
    if (g_collisionQueryManager != nullptr) {
        g_collisionQueryManager->SetSettlePool(GeneralJobPool());
    }
    StartBackgroundJob(g_collisionQueryManager);
}
void StartEffectBackgroundJob() { StartBackgroundJob(g_effectManager); }
void WaitCollisionBackgroundJob() { WaitBackgroundJob(g_collisionQueryManager); }
void WaitEffectBackgroundJob() { WaitBackgroundJob(g_effectManager); }

FrameDelegate::ObjectFunction StartCollisionBackgroundJobStep() { return &StartCollisionJobStep; }
FrameDelegate::ObjectFunction StartEffectBackgroundJobStep() { return &StartEffectJobStep; }
FrameDelegate::ObjectFunction WaitCollisionBackgroundJobStep() { return &WaitCollisionJobStep; }
FrameDelegate::ObjectFunction WaitEffectBackgroundJobStep() { return &WaitEffectJobStep; }

float ScaledSeconds(const DeltaTimer& timer)
{
    return static_cast<float>(timer.DeltaSeconds());
}

void OpenBackgroundRequestLists(DeltaTimer& timer)
{
    if (g_entityManager != nullptr) {
        g_entityManager->OpenRequestLists(timer);
    }
}

void CloseBackgroundRequestLists(DeltaTimer& timer)
{
    if (g_resourceCache != nullptr) {
        g_resourceCache->SetBudgetFlag();
    }
    if (g_entityManager != nullptr) {
        g_entityManager->CloseRequestLists(timer);
    }
}

void FinishBackgroundRequestLists(DeltaTimer& timer)
{
    if (g_resourceCache != nullptr) {
        g_resourceCache->WaitForJobs();
    }
    if (g_entityManager != nullptr) {
        g_entityManager->FinishRequestLists(timer);
    }
}

void UpdateScripts(void*, DeltaTimer& timer)
{
    if (g_scriptSystem != nullptr) {
        g_scriptSystem->Update(timer);
    }
}

void UpdateScriptListeners(void*, DeltaTimer& timer)
{
    ScriptSystem* scripts = g_scriptSystem;
    if (scripts == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < ScriptSystem::kSubManagerCount; ++i) {
        if (ScriptFrameUpdater* manager = scripts->GetSubManager(i)) {
            manager->FrameUpdate(timer);
        }
    }
    // Every listener sees the state as it stood before any of them ran.
    const uint32_t state = scripts->GetRunningState();
    for (ScriptListener* listener : scripts->GetListeners()) {
        listener->runningState = state;
        listener->FrameUpdate(timer);
    }
}

void UpdateScriptsLate(void*, DeltaTimer& timer)
{
    if (g_scriptSystem != nullptr) {
        g_scriptSystem->UpdateLate(timer);
    }
    QuestManager* quests = g_questManager;
    if (quests == nullptr || (quests->stateWord & (QuestManager::kStateTimed | QuestManager::kStateTimedPaused)) == 0) {
        return;
    }
    quests->stateWord |= QuestManager::kStateUpdating;
    if ((quests->flags & QuestManager::kFlagHoldTimedPart) == 0) {
        const bool paused = (quests->stateWord & QuestManager::kStateTimedPaused) != 0;
        quests->timedPart.Advance(paused ? 0.0f : ScaledSeconds(timer));
    }
    quests->stateWord &= ~QuestManager::kStateUpdating;
}

void UpdateCombatComponents(void* loop, DeltaTimer& timer)
{
    // The target component joins this step once its manager has frame work of its own.
    if (GameLoopHooks* hooks = static_cast<GameLoop*>(loop)->Hooks()) {
        hooks->Update(timer);
    }
    if (g_entityManager != nullptr) {
        // Destructibles: hit histories and break requests; then the breakers' contacts.
        ComponentManagerSet& managers = g_entityManager->GetComponentManagers();
        managers.DestructibleComponentManager().UpdatePhase(timer);
        managers.ObjectBreakerComponentManager().UpdatePhase(timer);
    }
}

void UpdateAiAndQueries(void*, DeltaTimer& timer)
{
    // The AI movement jobs, the AI combat and locator updates and the battle-parameter and
    // quest-progress steps join this step as those systems come to exist.
    if (g_entityManager != nullptr) {
        CountDownAccessPrompts(ScaledSeconds(timer));
        MarkRequestedEventAction();
    }
    if (g_eqsSystem != nullptr) {
        g_eqsSystem->PollQueries();
    }
}

void PlaceFlaggedEntityLinks(DeltaTimer&)
{
    if (g_attachedObjectSystem != nullptr) {
        g_attachedObjectSystem->PlaceFlaggedLinks();
    }
}

void UpdateEntityLinks(DeltaTimer& timer)
{
    if (g_attachedObjectSystem != nullptr) {
        g_attachedObjectSystem->UpdateLinks(timer);
    }
}

void UpdateUiFirst(void* object, DeltaTimer& timer)
{
    GameLoop& loop = *static_cast<GameLoop*>(object);
    // With the anchor swaying (or no anchor) the UI waits for the anchor's transforms.
    if (g_entityAnchor == nullptr || g_entityAnchor->IsActive()) {
        return;
    }
    RunUiFrameUpdate(loop, timer);
    loop.SetUiUpdated(true);
}

void UpdateUiSecond(void* object, DeltaTimer& timer)
{
    GameLoop& loop = *static_cast<GameLoop*>(object);
    if (!loop.IsUiUpdated()) {
        RunUiFrameUpdate(loop, timer);
    }
    loop.SetUiUpdated(false);
}

bool BindGameFrameStep(FrameStep step, GameLoop& loop, FrameDelegate& out)
{
    switch (step) {
    case FrameStep::kOpenBackgroundRequestLists: out.BindPlain(&OpenBackgroundRequestLists); return true;
    case FrameStep::kCloseBackgroundRequestLists: out.BindPlain(&CloseBackgroundRequestLists); return true;
    case FrameStep::kFinishBackgroundRequestLists: out.BindPlain(&FinishBackgroundRequestLists); return true;
    case FrameStep::kGameFrameClockApplyRequestedState:
        out.BindObjectFunction(&loop.Clock(), &ApplyRequestedClockState);
        return true;
    case FrameStep::kUpdateScripts: out.BindObjectFunction(&loop, &UpdateScripts); return true;
    case FrameStep::kUpdateScriptListeners: out.BindObjectFunction(&loop, &UpdateScriptListeners); return true;
    case FrameStep::kUpdateScriptsLate: out.BindObjectFunction(&loop, &UpdateScriptsLate); return true;
    case FrameStep::kUpdateCombatComponents: out.BindObjectFunction(&loop, &UpdateCombatComponents); return true;
    case FrameStep::kUpdateAiAndQueries: out.BindObjectFunction(&loop, &UpdateAiAndQueries); return true;
    case FrameStep::kPlaceFlaggedEntityLinks: out.BindPlain(&PlaceFlaggedEntityLinks); return true;
    case FrameStep::kUpdateEntityLinks: out.BindPlain(&UpdateEntityLinks); return true;
    case FrameStep::kUpdateUiFirst: out.BindObjectFunction(&loop, &UpdateUiFirst); return true;
    case FrameStep::kUpdateUiSecond: out.BindObjectFunction(&loop, &UpdateUiSecond); return true;
    case FrameStep::kStartCollisionBackgroundJob:
        out.BindObjectFunction(&loop, StartCollisionBackgroundJobStep());
        return true;
    case FrameStep::kStartEffectBackgroundJob: out.BindObjectFunction(&loop, StartEffectBackgroundJobStep()); return true;
    case FrameStep::kCollisionQueryManagerStep1: out.BindObjectFunction(&loop, &StepCollisionPhysics); return true;
    case FrameStep::kWaitCollisionBackgroundJob: out.BindObjectFunction(&loop, WaitCollisionBackgroundJobStep()); return true;
    case FrameStep::kWaitEffectBackgroundJob: out.BindObjectFunction(&loop, WaitEffectBackgroundJobStep()); return true;
    default: return false;
    }
}
