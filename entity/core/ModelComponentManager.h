#pragma once
// ModelComponentManager: the manager of the model components (type 3): a component pool of 2560
// (growth 128), a data pool of 256 (allocation past it reports 0x96020000 and the component goes
// without data), the update list of components with running fades or layers (stepped at phase
// 325 with the frame's delta scaled by each entity's time scale) and the step (phase 127) that
// marks every component whose models have all loaded (flag bit 14). Main thread.
#include <cstdint>
#include <vector>

#include "entity/core/ModelComponent.h"
#include "entity/core/PooledComponentManager.h"

class DeltaTimer;
struct ModelComponentData;

class ModelComponentManager final : public PooledComponentManager<ModelComponent> {
public:
    static constexpr uint32_t kDataCapacity = 256;

    using PooledComponentManager::PooledComponentManager;
    ~ModelComponentManager() override;

    bool Initialize() override;
    void Release() override;

    // Null (0x96020000 reported) once the data pool is exhausted.
    ModelComponentData* AllocateData();
    void FreeData(ModelComponentData* data);
    uint32_t GetDataCount() const { return m_dataCount; }
    void SetDataCapacity(uint32_t capacity) { m_dataCapacity = capacity; }

    // A component is listed once.
    void ListForUpdate(ModelComponent* component);
    void Unlist(ModelComponent* component);
    bool IsListed(const ModelComponent* component) const;
    const std::vector<ModelComponent*>& GetUpdateList() const { return m_update; }

    // Entity hooks: a model component needs a fade component (creation kind 8 forces the model
    // component); a created entity is set up from its definition rows; a set-up entity starts
    // its variant's effect sets before activation.
    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;
    void OnEntityCreated(EntityManager& manager, Entity& entity, const EntityCreateInfo& request,
                         const OriginRows& rows) override;
    void OnBeforeActivation(EntityManager& manager, Entity& entity) override;
    // The set-up parameters of an entity from its definition rows (Setup's flag clear when it
    // has no set-up id and creation flag bit 1 is clear: nothing to set up).
    static bool ResolveSetup(const EntityCreateInfo& request, const OriginRows& rows,
                             ModelComponent::SetupParameters* out);
    // The variant and appearance keys of an entity's definition rows.
    static void ResolveKeys(const OriginRows& rows, uint32_t variantKeys[2], uint32_t appearanceKeys[2]);
    // The shared resources of a creation key: what its variant row lists (RequestResources).
    bool CollectCharacterResources(const CharacterResourceKey& key, const CharacterKeyContext& context,
                                   ResourceRequestSet* request) override;

    // The frame steps.
    void UpdateComponents(DeltaTimer& timer);
    void MarkLoadedModels(DeltaTimer& timer);

protected:
    void OnComponentCreated(EntityId id, ModelComponent& component) override;
    void OnComponentDestroying(EntityId id, ModelComponent& component) override;

private:
    std::vector<ModelComponent*> m_update;
    uint32_t m_dataCount = 0;
    uint32_t m_dataCapacity = kDataCapacity;
    bool m_stepsRegistered = false;
};
