#pragma once
// ModelSetComponentManager: the manager of ModelSetComponent (type 56). Its live list is the
// active list: a new component is listed, the idle sweep takes idle ones off (at most 2,000 per
// pass) and a variant switch lists a component again. Four frame steps: the variant update of
// every active component that is not idle, the idle sweep (node polling, then the idle ones
// leave the list), and the two steps of the model sets' own skeletons. Hears game events 300
// and 301 (first parameter 57): the named entity's first variant group fades to variant 2 or
// 1. Main thread; made by the entity manager's component set through its row binding.
#include <cstdint>
#include <vector>

#include "entity/core/ModelSetComponent.h"
#include "entity/core/PooledComponentManager.h"
#include "story/EventBusSubscription.h"
#include "story/GameEvent.h"

class DeltaTimer;

class ModelSetComponentManager final : public PooledComponentManager<ModelSetComponent>, public GameEventListener {
public:
    static constexpr uint32_t kIdleSweepLimit = 2000;
    static constexpr uint32_t kOpenEvent = 300;
    static constexpr uint32_t kCloseEvent = 301;
    static constexpr int64_t kEventParameter = 57;

    explicit ModelSetComponentManager(const ComponentTypeInfo& info) : PooledComponentManager(info) {}
    // The row binding's maker (null when memory lacks).
    static ComponentManager* Create(const ComponentTypeInfo& info);
    ~ModelSetComponentManager() override;

    bool Initialize() override;
    void Release() override;

    // The entity's model-set file (its table 251 row, or the table 251 id of its table 38 row)
    // loads with the entity's resources.
    bool CollectCharacterResources(const CharacterResourceKey& key, const CharacterKeyContext& context,
                                   ResourceRequestSet* request) override;
    // Once the file is loaded and not being read again: the component types its nodes need (the
    // reduced set for a light creation).
    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;
    // Builds the new entity's model set from its file: initial variants applied unless the
    // creation is light, the model kept when it is; the creation's key names a prepared build.
    void OnEntityCreated(EntityManager& manager, Entity& entity, const EntityCreateInfo& request,
                         const OriginRows& rows) override;

    // Step 1: every active component that is not idle runs UpdateVariants with its entity's
    // scaled frame time.
    void UpdateVariantsStep(DeltaTimer& timer);
    // Step 2: components not yet marked idle-seen poll their nodes; the idle ones are marked
    // idle-seen and the first 2,000 of them leave the active list.
    void SweepIdleStep(DeltaTimer& timer);
    void AdvanceSkeletonsStep(DeltaTimer& timer);
    void ApplySkeletonsStep(DeltaTimer& timer);

    void OnGameEvent(const GameEvent& event) override;

protected:
    void OnComponentCreated(EntityId id, ModelSetComponent& component) override;

private:
    void Unregister();

    EventBusSubscription m_bus{this};
    bool m_stepsRegistered = false;
    std::vector<ModelSetComponent*> m_sweep;
};
