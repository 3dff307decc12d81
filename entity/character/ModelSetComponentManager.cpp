#include "entity/character/ModelSetComponentManager.h"

#include <new>

#include "entity/character/ModelSetSkeletonSteps.h"
#include "data/resource/Resource.h"
#include "data/resource/ResourceRequestSet.h"
#include "entity/core/CharacterResourceKey.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/model/ModelSetResource.h"
#include "game/jobs/FrameDelegate.h"
#include "game/loop/FrameStepRegistry.h"
#include "platform/core/DeltaTimer.h"

ModelSetComponentManager::~ModelSetComponentManager() { Unregister(); }

ComponentManager* ModelSetComponentManager::Create(const ComponentTypeInfo& info)
{
    return new (std::nothrow) ModelSetComponentManager(info);
}

bool ModelSetComponentManager::Initialize()
{
    if (!PooledComponentManager::Initialize()) {
        return false;
    }
    m_sweep.reserve(GetTypeInfo().capacity);
    m_bus.Start();
    FrameDelegate steps[4];
    steps[0].BindMember<ModelSetComponentManager, &ModelSetComponentManager::UpdateVariantsStep>(this);
    steps[1].BindMember<ModelSetComponentManager, &ModelSetComponentManager::SweepIdleStep>(this);
    steps[2].BindMember<ModelSetComponentManager, &ModelSetComponentManager::AdvanceSkeletonsStep>(this);
    steps[3].BindMember<ModelSetComponentManager, &ModelSetComponentManager::ApplySkeletonsStep>(this);
    m_stepsRegistered = RegisterFrameStep(FrameStep::kModelSetComponentManagerStep1, steps[0]) &&
                        RegisterFrameStep(FrameStep::kModelSetComponentManagerStep2, steps[1]) &&
                        RegisterFrameStep(FrameStep::kModelSetComponentManagerStep3, steps[2]) &&
                        RegisterFrameStep(FrameStep::kModelSetComponentManagerStep4, steps[3]);
    return true;
}

void ModelSetComponentManager::Release()
{
    Unregister();
    PooledComponentManager::Release();
}

void ModelSetComponentManager::Unregister()
{
    m_bus.Stop();
    if (m_stepsRegistered) {
        UnregisterFrameStep(FrameStep::kModelSetComponentManagerStep1);
        UnregisterFrameStep(FrameStep::kModelSetComponentManagerStep2);
        UnregisterFrameStep(FrameStep::kModelSetComponentManagerStep3);
        UnregisterFrameStep(FrameStep::kModelSetComponentManagerStep4);
        m_stepsRegistered = false;
    }
}

bool ModelSetComponentManager::CollectCharacterResources(const CharacterResourceKey& key, const CharacterKeyContext& context,
                                                         ResourceRequestSet* request)
{
    (void)key;
    if (const char* name = ModelSetComponent::FindFileNameOf(context.rows); name != nullptr && request != nullptr) {
        request->AddPath(name);
    }
    return true;
}

void ModelSetComponentManager::DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request,
                                                     const OriginRows& rows)
{
    Resource* file = ModelSetComponent::FindBuildableFile(ModelSetComponent::FindFileNameOf(rows));
    if (file == nullptr) {
        return;
    }
    if (IsKindOf(&ModelSetResource::s_runtimeType, file)) {
        const auto* set = static_cast<const ModelSetResource*>(file);
        mask.Merge(request.HasFlag(kCreateUseOptionVariant) ? set->GetCreationMask() : set->GetRequiredMask());
    }
    file->Release();
}

void ModelSetComponentManager::OnEntityCreated(EntityManager& manager, Entity& entity, const EntityCreateInfo& request,
                                               const OriginRows& rows)
{
    (void)manager;
    ModelSetComponent* component = Find(entity.GetId());
    Resource* file = component != nullptr ? ModelSetComponent::FindBuildableFile(ModelSetComponent::FindFileNameOf(rows)) : nullptr;
    if (file == nullptr) {
        return;
    }
    const bool light = request.HasFlag(kCreateUseOptionVariant);
    ModelSetBuildOptions options;
    options.applyInitialVariants = !light;
    options.keepModel = light;
    options.creationKey = request.creationRequestId;
    component->Build(file, options);
    file->Release();
}

void ModelSetComponentManager::OnComponentCreated(EntityId, ModelSetComponent& component)
{
    component.SetActiveList(&GetLiveList());
}

void ModelSetComponentManager::UpdateVariantsStep(DeltaTimer& timer)
{
    const ComponentList& list = GetLiveList();
    for (uint64_t i = 0; i < list.Size(); ++i) {
        ModelSetComponent* component = GetLive(i);
        DeltaTimer scaled = timer;
        if (const Entity* entity = component->GetEntity()) {
            entity->GetTimeScale(scaled);
        }
        if ((component->flags & ModelSetComponent::kFlagIdle) == 0) {
            component->UpdateVariants(scaled);
        }
    }
}

void ModelSetComponentManager::SweepIdleStep(DeltaTimer&)
{
    m_sweep.clear();
    const ComponentList& list = GetLiveList();
    for (uint64_t i = 0; i < list.Size(); ++i) {
        ModelSetComponent* component = GetLive(i);
        if ((component->flags & ModelSetComponent::kFlagIdleSeen) != 0) {
            continue;
        }
        component->PollNodes();
        if ((component->flags & ModelSetComponent::kFlagIdle) != 0) {
            component->flags |= ModelSetComponent::kFlagIdleSeen;
            if (m_sweep.size() < kIdleSweepLimit) {
                m_sweep.push_back(component);
            }
        }
    }
    // Idle ones beyond the limit keep their mark and stay listed.
    for (ModelSetComponent* component : m_sweep) {
        GetLiveList().Remove(component);
    }
}

void ModelSetComponentManager::AdvanceSkeletonsStep(DeltaTimer& timer)
{
    ModelSetSkeletonSteps::AdvanceSkeletonAnimations(*this, timer);
}

void ModelSetComponentManager::ApplySkeletonsStep(DeltaTimer& timer)
{
    ModelSetSkeletonSteps::ApplySkeletonAnimations(*this, timer);
}

void ModelSetComponentManager::OnGameEvent(const GameEvent& event)
{
    const uint32_t id = event.GetEventId();
    if (id != kOpenEvent && id != kCloseEvent) {
        return;
    }
    if (event.GetParam1() != kEventParameter) {
        return;
    }
    ModelSetComponent* component = Find(static_cast<EntityId>(event.GetParam4()));
    ModelSetComponent::VariantGroup* group = component != nullptr ? component->FindGroup(0) : nullptr;
    if (group != nullptr) {
        component->SetGroupVariantFaded(*group, id == kOpenEvent ? 2 : 1, 1.0f);
    }
}
