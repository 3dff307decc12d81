#include "entity/core/FadeComponentManager.h"
#include "entity/core/ModelComponent.h"

#include <algorithm>

#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/ManagerFrameSteps.h"
#include "gameplay/PlayerController.h"
#include "game/jobs/GameJobSystem.h"
#include "game/loop/FrameStepRegistry.h"
#include "platform/jobs/JobWorkerPool.h"
#include "render/RenderObject.h"
#include "render/RenderScene.h"
#include "platform/scene/WorldPosition.h"
#include "world/DetailLevelEvaluation.h"
#include "world/DetailLevelRecord.h"
#include "world/StreamingLodSystem.h"

namespace fade_manager {

// The odd bits of a view mask ask each item for its own view bits.
constexpr uint32_t kPerItemBits = 0xaaaaaaaau;
// Clock units per second of the frame timer.
constexpr double kClockUnitsPerSecond = 300000.0;

template <void (FadeComponentManager::*Step)(DeltaTimer&)>
void RunFadeStep(void* manager, DeltaTimer& timer)
{
    (static_cast<FadeComponentManager*>(manager)->*Step)(timer);
}

template <void (FadeComponentManager::*Step)(DeltaTimer&)>
void AttachFadeStep(FadeComponentManager* manager, FrameStep step)
{
    FrameDelegate delegate;
    delegate.BindObjectFunction(manager, &RunFadeStep<Step>);
    RegisterFrameStep(step, delegate);
}

}  // namespace fade_manager

using namespace fade_manager;

FadeComponentManager::~FadeComponentManager()
{
    UnregisterFrameSteps();
}

bool FadeComponentManager::Initialize()
{
    if (!PooledComponentManager::Initialize()) {
        return false;
    }
    m_registrationJob.SetFunction(Callable<void()>::FromFunctor([this] { RunRegistration(); }));
    m_fadeJob.SetFunction(Callable<void()>::FromFunctor(
        [this] { RunFades(static_cast<float>(static_cast<double>(m_jobTimer.delta) / kClockUnitsPerSecond)); }));
    if (RenderScene* scene = RenderScene::Get()) {
        m_registry = &scene->GetRegistry();
        m_registry->SetVisibilityCallback(&VisibilityCallback, this);
        m_registry->SetDrawCallback(&DrawCallback, this);
    }
    if (g_streamingLodSystem != nullptr) {
        g_streamingLodSystem->SetProbe(&ReadDetailLevelState);
    }
    RegisterFrameSteps();
    return true;
}

bool FadeComponentManager::ReadDetailLevelState(const DetailLevelRecord& record, DetailLevelEntityState* out)
{
    const Entity* entity = record.entity;
    if (entity == nullptr) {
        return false;
    }
    const auto* fade = static_cast<const FadeComponent*>(record.fadeComponent);
    out->hasFade = fade != nullptr;
    out->fadeFlags = fade != nullptr ? fade->flags : 0;
    out->fadeLevel = fade != nullptr ? static_cast<int32_t>(fade->lodLevel) : 0;
    out->entityFlags = entity->GetFlags();
    const auto* model = static_cast<const ModelComponent*>(record.modelComponent);
    out->modelsLoaded = model != nullptr && (model->flags & ModelComponent::kModelsLoaded) != 0;
    WorldPosition position;
    entity->GetWorldPosition(&position);
    out->position = position.GetAbsolutePosition();
    out->world = entity->GetWorldIndex();
    out->boundsCentre = out->position;
    if (fade != nullptr) {
        const BoundingSphere& sphere = fade->GetMainCell().sphere;
        out->boundsCentre = out->position + sphere.centre;
    }
    return true;
}

void FadeComponentManager::Release()
{
    WaitForJobs(m_jobTimer);
    UnregisterFrameSteps();
    if (m_registry != nullptr && RenderScene::Get() != nullptr && &RenderScene::Get()->GetRegistry() == m_registry) {
        m_registry->SetVisibilityCallback(nullptr, nullptr);
        m_registry->SetDrawCallback(nullptr, nullptr);
    }
    m_registry = nullptr;
    PooledComponentManager::Release();
    m_pending.clear();
    m_pending.shrink_to_fit();
}

void FadeComponentManager::RegisterFrameSteps()
{
    using M = FadeComponentManager;
    AttachFadeStep<&M::StartRegistration>(this, FrameStep::kFadeComponentManagerStep1);
    AttachFadeStep<&M::StartFades>(this, FrameStep::kFadeComponentManagerStep2);
    AttachFadeStep<&M::WaitForJobs>(this, FrameStep::kFadeComponentManagerStep3);
    m_stepsRegistered = true;
}

void FadeComponentManager::UnregisterFrameSteps()
{
    if (!m_stepsRegistered) {
        return;
    }
    const FrameDelegate* bound = FindFrameStep(FrameStep::kFadeComponentManagerStep1);
    // Another manager (a second entity manager in a test) may have taken the steps since.
    if (bound != nullptr) {
        UnregisterFrameStep(FrameStep::kFadeComponentManagerStep1);
        UnregisterFrameStep(FrameStep::kFadeComponentManagerStep2);
        UnregisterFrameStep(FrameStep::kFadeComponentManagerStep3);
    }
    m_stepsRegistered = false;
}

void FadeComponentManager::OnComponentCreated(EntityId id, FadeComponent& component)
{
    (void)id;
    component.SetManager(this);
}

void FadeComponentManager::OnComponentDestroying(EntityId id, FadeComponent& component)
{
    (void)id;
    DequeueComponent(&component);
}

void FadeComponentManager::QueueComponent(FadeComponent* component)
{
    if (component == nullptr || (component->flags & FadeComponent::kQueued) != 0) {
        return;
    }
    m_pending.push_back(component);
    component->flags |= FadeComponent::kQueued;
}

void FadeComponentManager::DequeueComponent(FadeComponent* component)
{
    if (component == nullptr || (component->flags & FadeComponent::kQueued) == 0) {
        return;
    }
    auto it = std::find(m_pending.begin(), m_pending.end(), component);
    if (it != m_pending.end()) {
        m_pending.erase(it);
    }
    component->flags &= ~FadeComponent::kQueued;
    if (m_pending.empty()) {
        m_pending.shrink_to_fit();
    }
}

void FadeComponentManager::ListForUpdate(FadeComponent* component)
{
    if (component != nullptr && component->GetListIndex() == -1) {
        GetLiveList().Append(component);
    }
}

void FadeComponentManager::RunRegistration()
{
    for (FadeComponent* component : m_pending) {
        component->RefreshBounds();
        component->Register();
        const Entity* entity = component->GetEntity();
        const bool isStatic = entity == nullptr || !entity->HasFlag(kEntityFlag4);
        if (isStatic || component->GetItemCount() == 0) {
            GetLiveList().Remove(component);
        }
        component->flags &= ~FadeComponent::kQueued;
    }
    m_pending.clear();
    const ComponentList& list = GetLiveList();
    for (uint64_t i = 0; i < list.Size(); ++i) {
        static_cast<FadeComponent*>(list[i])->MarkMoved(false);
    }
}

void FadeComponentManager::RunFades(float seconds)
{
    const ComponentList& list = GetLiveList();
    for (uint64_t i = 0; i < list.Size(); ++i) {
        static_cast<FadeComponent*>(list[i])->UpdateFades(seconds, false);
    }
}

void FadeComponentManager::StartRegistration(DeltaTimer& timer)
{
    m_jobTimer = timer;
    m_registrationRunning = StartOnGamePool(m_registrationJob);
    m_registrationStarted = true;
}

void FadeComponentManager::StartFades(DeltaTimer& timer)
{
    if (!m_registrationStarted) {
        return;
    }
    // The fade job runs after the registration job.
    if (m_registrationRunning) {
        m_registrationJob.Wait();
        m_registrationRunning = false;
    }
    m_jobTimer = timer;
    m_fadeRunning = StartOnGamePool(m_fadeJob);
}

void FadeComponentManager::WaitForJobs(DeltaTimer& timer)
{
    (void)timer;
    if (m_registrationRunning) {
        m_registrationJob.Wait();
        m_registrationRunning = false;
    }
    if (m_fadeRunning) {
        m_fadeJob.Wait();
        m_fadeRunning = false;
    }
    m_registrationStarted = false;
    // This frame's fade states are final now: the detail levels follow from them.
    EvaluateDetailLevels();
}

uint32_t FadeComponentManager::EvaluateDetailLevels()
{
    if (g_streamingLodSystem == nullptr) {
        return 0;
    }
    DetailLevelFrameSettings settings;
    const uint32_t controlled = g_playerController != nullptr ? g_playerController->controlledEntityId : 0;
    const Entity* character =
        controlled != 0 && g_entityManager != nullptr ? g_entityManager->FindEntity(EntityId(controlled)) : nullptr;
    if (character != nullptr) {
        WorldPosition position;
        character->GetWorldPosition(&position);
        settings.hasCharacter = true;
        settings.characterPosition = position.GetAbsolutePosition();
        settings.characterWorld = character->GetWorldIndex();
    }
    return g_streamingLodSystem->EvaluateRecords(settings);
}

uint32_t FadeComponentManager::VisibilityCallback(void* context, VisibleItem& item, const VisibleItemView& view,
                                                  uint32_t requested)
{
    (void)context;
    auto* cell = static_cast<RenderCell*>(item.owner);
    FadeComponent* owner = cell != nullptr ? cell->owner : nullptr;
    const Entity* entity = owner != nullptr ? owner->GetEntity() : nullptr;
    if (owner == nullptr || owner->IsHidden() || entity == nullptr || entity->IsBeingRemoved() ||
        !entity->HasFlag(kEntityActive)) {
        return 0;
    }
    uint32_t views = requested;
    if ((owner->flags & FadeComponent::kExcludeOwnViews) != 0 && view.cameraEntity == entity->GetId()) {
        views &= ~(3u << ((view.slot & 15) * 2));
    }
    if ((views & kPerItemBits) != 0) {
        const uint32_t asked = views;
        cell->items.ForEach([asked](RenderItem* renderItem) { renderItem->viewBits = renderItem->QueryViewMask(asked); });
    }
    owner->flags &= ~FadeComponent::kMoved;
    if (views != 0) {
        uint32_t lowest = ~0u;
        cell->items.ForEach([&](RenderItem* renderItem) {
            if (RenderObject* object = renderItem->GetRenderObject()) {
                object->submittedViews = views;
                lowest = std::min(lowest, object->lodLevel);
            }
        });
        owner->lodLevel = lowest == ~0u ? 0 : lowest;
    }
    return views;
}

void FadeComponentManager::DrawCallback(void* context, VisibleItem& item, const VisibleItemView& view, uint32_t views)
{
    (void)view;
    auto* manager = static_cast<FadeComponentManager*>(context);
    auto* cell = static_cast<RenderCell*>(item.owner);
    if (cell == nullptr) {
        return;
    }
    const bool perItem = (views & kPerItemBits) != 0;
    cell->items.ForEach([&](RenderItem* renderItem) {
        const uint32_t bits = perItem ? renderItem->viewBits : views;
        if (bits != 0 && manager != nullptr) {
            ++manager->m_draws;
        }
    });
}
