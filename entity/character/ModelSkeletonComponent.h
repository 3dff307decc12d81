#pragma once
// ModelSkeletonComponent (component type 5): the skeleton bindings of an entity's model-set
// nodes, one SkeletonAnimationPlayer per node animated by its own skeleton, each with its
// physics character. Filled by the model-set node build, commanded by the node operations, and
// updated once a frame in a parallel job that hands every active physics character to the
// CharacterPhysicsScheduler. Its manager keeps the bindings of shut-down components until the
// next frame's first skeleton step, when no job can still use them. Per-component work runs on
// job workers, one component per item, each touching only its own bindings.
#include <cstdint>
#include <deque>
#include <vector>

#include "entity/core/PooledComponentManager.h"
#include "game/loop/FrameStep.h"
#include "host/sync/CriticalSection.h"

class DeltaTimer;
class DetailLevelComponent;
class LocatorComponent;
class ModelSkeletonComponentManager;
class Resource;
class SkeletonAnimationPlayer;

class ModelSkeletonComponent final : public TypedComponent<ModelSkeletonComponent> {
public:
    ModelSkeletonComponent() = default;
    ~ModelSkeletonComponent() override;

    bool Initialize(const ComponentBuildContext& context) override;
    // Clears the caches and hands every binding to the manager's deferred-destruction queue.
    void Shutdown(Entity* entity) override;

    // A new binding for the model instance and skeleton resource (either may be null); null,
    // adding nothing, when the skeleton cannot be set up.
    SkeletonAnimationPlayer* AddBinding(void* modelInstance, Resource* skeleton);
    // The per-frame update: enables, levels, resets, applies and stops, and schedules the
    // active physics characters.
    void Update();
    // The locator whose offset (with the entity's scene node) the bindings step in.
    static constexpr int32_t kFrameLocator = 1131;
    // The frame step of every binding with the entity's scaled timer.
    void StepBindings(const DeltaTimer& timer);

    const std::vector<SkeletonAnimationPlayer*>& GetBindings() const { return m_bindings; }
    void SetDetailLevelComponent(DetailLevelComponent* component) { m_detailLevel = component; }
    void SetLocatorComponent(LocatorComponent* component) { m_locators = component; }
    // The manager that made the component takes its bindings at Shutdown; without one they are
    // destroyed at once.
    void SetManager(ModelSkeletonComponentManager* manager) { m_manager = manager; }

private:
    ModelSkeletonComponentManager* m_manager = nullptr;
    std::vector<SkeletonAnimationPlayer*> m_bindings;
    DetailLevelComponent* m_detailLevel = nullptr;
    LocatorComponent* m_locators = nullptr;
};

class ModelSkeletonComponentManager final : public PooledComponentManager<ModelSkeletonComponent> {
public:
    // The frame steps the manager attaches its callbacks to, in frame order: the bindings' steps
    // (a frame job), the components' update with the scheduler's start, the scheduler's finish,
    // and the late destruction of the queued bindings (a frame job).
    static constexpr FrameStep kFrameSteps[4] = {
        FrameStep::kComponentType5ManagerStep1, FrameStep::kComponentType5ManagerStep2,
        FrameStep::kComponentType5ManagerStep3, FrameStep::kComponentType5ManagerStep4};

    using PooledComponentManager::PooledComponentManager;
    ~ModelSkeletonComponentManager() override;

    bool Initialize() override;
    void Release() override;
    // Queues a binding of a shut-down component (any thread).
    void DeferDestruction(SkeletonAnimationPlayer* binding);
    size_t GetDeferredCount() const;

    // The frame callbacks: the bindings' steps (first destroying the bindings queued since the
    // last frame, whose update job has joined), the components' update, the scheduler's finish,
    // and the destruction of every binding still queued once the frame's skeleton work is over
    // (also run after every entity has gone at game end).
    void StepBindingsPhase(DeltaTimer& timer);
    void UpdatePhase(DeltaTimer& timer);
    void FinishPhase(DeltaTimer& timer);
    void DestroyDeferredPhase(DeltaTimer& timer);

protected:
    void OnComponentCreated(EntityId, ModelSkeletonComponent& component) override { component.SetManager(this); }

private:
    void DestroyDeferred();
    void UnregisterFrameSteps();

    mutable host::CriticalSection m_deferredLock;
    std::deque<SkeletonAnimationPlayer*> m_deferred;
    bool m_stepsRegistered = false;
};
