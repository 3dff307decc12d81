#include "entity/character/ModelSkeletonComponent.h"

#include "entity/character/DetailLevelComponent.h"
#include "entity/model/SkeletonAnimationPlayer.h"
#include "entity/core/ComponentPass.h"
#include "entity/core/Entity.h"
#include "entity/core/LocatorComponent.h"
#include "game/jobs/FrameDelegate.h"
#include "game/jobs/GameJobSystem.h"
#include "game/loop/FrameStepRegistry.h"
#include "entity/core/StandInComponents.h"
#include "physics/CharacterPhysicsScheduler.h"
#include "physics/PhysicsCharacter.h"
#include "platform/core/DeltaTimer.h"
#include "platform/core/Vector3.h"
#include "world/DetailLevelRecord.h"

namespace model_skeleton {

class SkeletonBindingStepCall final : public PostedCall {
public:
    explicit SkeletonBindingStepCall(const DeltaTimer& timer) : m_timer(timer) {}
    void RunOne(void* const* slot) override
    {
        auto* component = static_cast<ModelSkeletonComponent*>(static_cast<Component*>(*slot));
        component->StepBindings(ScaledForEntity(m_timer, *component));
    }

private:
    DeltaTimer m_timer;
};

class ModelSkeletonUpdateCall final : public PostedCall {
public:
    void RunOne(void* const* slot) override { static_cast<ModelSkeletonComponent*>(static_cast<Component*>(*slot))->Update(); }
};

}  // namespace model_skeleton

using namespace model_skeleton;

ModelSkeletonComponent::~ModelSkeletonComponent()
{
    for (SkeletonAnimationPlayer* binding : m_bindings) {
        delete binding;
    }
}

bool ModelSkeletonComponent::Initialize(const ComponentBuildContext& context)
{
    m_detailLevel = context.entity->Get<DetailLevelComponent>();
    m_locators = context.entity->Get<LocatorComponent>();
    return true;
}

void ModelSkeletonComponent::Shutdown(Entity*)
{
    m_detailLevel = nullptr;
    m_locators = nullptr;
    for (SkeletonAnimationPlayer* binding : m_bindings) {
        if (m_manager != nullptr) {
            // A binding may still be in this frame's update job: it is destroyed once that
            // job has joined.
            m_manager->DeferDestruction(binding);
        } else {
            delete binding;
        }
    }
    m_bindings.clear();
}

SkeletonAnimationPlayer* ModelSkeletonComponent::AddBinding(void* modelInstance, Resource* skeleton)
{
    auto* binding = new SkeletonAnimationPlayer();
    binding->entity = GetEntity();
    if (skeleton != nullptr && !binding->SetupSkeleton(skeleton)) {
        delete binding;
        return nullptr;
    }
    binding->modelInstance = modelInstance;
    m_bindings.push_back(binding);
    return binding;
}

void ModelSkeletonComponent::Update()
{
    bool enabled = false;
    bool forced = false;
    int32_t level = 0;
    if (m_detailLevel != nullptr) {
        if (const DetailLevelRecord* record = m_detailLevel->GetRecord()) {
            enabled = (record->flags & DetailLevelRecord::kVisible) != 0;
            forced = (record->flags & DetailLevelRecord::kForcedTaken) != 0;
            level = record->currentLevel;
        }
    } else {
        enabled = GetEntity() == nullptr || (GetEntity()->GetStateBits() & 1) == 0;
    }
    for (SkeletonAnimationPlayer* binding : m_bindings) {
        PhysicsCharacter* physics = binding->GetPhysicsCharacter();
        if (physics == nullptr) {
            continue;
        }
        physics->SetEnabled(enabled);
        const uint32_t flags = binding->flags;
        const bool pinned = (flags & (SkeletonAnimationPlayer::kMarked | SkeletonAnimationPlayer::kVariantDriven)) != 0 &&
                            (flags & SkeletonAnimationPlayer::kFrozen) == 0 && binding->currentAnimation != nullptr;
        const int32_t bindingLevel = pinned ? 0 : level;
        const bool bindingForced = pinned ? true : forced;
        physics->SetLodLevel(bindingLevel, 1);
        physics->SetLodLevel2(bindingLevel, bindingForced ? 1 : 0);
        if ((binding->flags & SkeletonAnimationPlayer::kResetRequested) != 0) {
            physics->ResetPose(3);
            binding->flags &= ~SkeletonAnimationPlayer::kResetRequested;
        }
        if ((binding->flags & SkeletonAnimationPlayer::kFrozen) == 0) {
            if (binding->currentAnimation != nullptr) {
                binding->ApplyCurrent();
                binding->flags &= ~SkeletonAnimationPlayer::kVariantDriven;
            }
            if (physics->IsActive() && g_characterPhysicsScheduler != nullptr) {
                g_characterPhysicsScheduler->ScheduleCharacter(physics);
            }
        }
        if ((binding->flags & SkeletonAnimationPlayer::kStopRequested) != 0) {
            if ((binding->flags & SkeletonAnimationPlayer::kStopByName) != 0) {
                binding->StopCurrent();
            }
            binding->currentAnimation = nullptr;
            binding->flags &= ~(SkeletonAnimationPlayer::kBusy | SkeletonAnimationPlayer::kStopRequested);
        }
    }
}

void ModelSkeletonComponent::StepBindings(const DeltaTimer& timer)
{
    // With locator 1131 the bindings work in that point's frame under the entity's node;
    // without it they keep the frame they had.
    Vector3 offset;
    if (m_locators != nullptr && m_locators->GetLocatorOffset(kFrameLocator, &offset)) {
        SceneNode* node = GetEntity() != nullptr ? GetEntity()->GetSceneNode() : nullptr;
        for (SkeletonAnimationPlayer* binding : m_bindings) {
            binding->SetLocatorFrame(offset, node);
        }
    }
    for (SkeletonAnimationPlayer* binding : m_bindings) {
        binding->Step(timer);
    }
}

ModelSkeletonComponentManager::~ModelSkeletonComponentManager()
{
    UnregisterFrameSteps();
    DestroyDeferred();
}

bool ModelSkeletonComponentManager::Initialize()
{
    if (!PooledComponentManager::Initialize()) {
        return false;
    }
    using M = ModelSkeletonComponentManager;
    FrameDelegate steps[4];
    steps[0].BindMember<M, &M::StepBindingsPhase>(this);
    steps[1].BindMember<M, &M::UpdatePhase>(this);
    steps[2].BindMember<M, &M::FinishPhase>(this);
    steps[3].BindMember<M, &M::DestroyDeferredPhase>(this);
    for (uint32_t i = 0; i < 4; ++i) {
        m_stepsRegistered = RegisterFrameStep(kFrameSteps[i], steps[i]) || m_stepsRegistered;
    }
    return true;
}

void ModelSkeletonComponentManager::Release()
{
    UnregisterFrameSteps();
    DestroyDeferred();
    PooledComponentManager::Release();
}

void ModelSkeletonComponentManager::UnregisterFrameSteps()
{
    if (!m_stepsRegistered) {
        return;
    }
    // Only the steps still bound to this manager: another may have taken them over since.
    for (FrameStep step : kFrameSteps) {
        const FrameDelegate* bound = FindFrameStep(step);
        if (bound != nullptr && bound->Target() == this) {
            UnregisterFrameStep(step);
        }
    }
    m_stepsRegistered = false;
}

void ModelSkeletonComponentManager::DeferDestruction(SkeletonAnimationPlayer* binding)
{
    host::CriticalSectionScope scope(m_deferredLock);
    m_deferred.push_back(binding);
}

size_t ModelSkeletonComponentManager::GetDeferredCount() const
{
    host::CriticalSectionScope scope(m_deferredLock);
    return m_deferred.size();
}

void ModelSkeletonComponentManager::DestroyDeferred()
{
    std::deque<SkeletonAnimationPlayer*> queued;
    {
        host::CriticalSectionScope scope(m_deferredLock);
        queued.swap(m_deferred);
    }
    for (SkeletonAnimationPlayer* binding : queued) {
        delete binding;
    }
}

void ModelSkeletonComponentManager::StepBindingsPhase(DeltaTimer& timer)
{
    // The previous frame's update job has joined: nothing can reach the queued bindings now.
    DestroyDeferred();
    DispatchComponentPass<SkeletonBindingStepCall>(GetLiveList(), timer);
}

void ModelSkeletonComponentManager::UpdatePhase(DeltaTimer&)
{
    DispatchComponentPass<ModelSkeletonUpdateCall>(GetLiveList());
    if (g_characterPhysicsScheduler != nullptr) {
        g_characterPhysicsScheduler->StartOn(g_gameJobSystem != nullptr ? g_gameJobSystem->GamePool() : nullptr);
    }
}

void ModelSkeletonComponentManager::FinishPhase(DeltaTimer&)
{
    if (g_characterPhysicsScheduler != nullptr) {
        g_characterPhysicsScheduler->WaitPumps();
        g_characterPhysicsScheduler->EndFrame();
    }
}

void ModelSkeletonComponentManager::DestroyDeferredPhase(DeltaTimer&)
{
    DestroyDeferred();
}
