#pragma once
// CharacterAbilityComponentManager: the manager of the character ability components (type 42).
// Characters whose row names an ability set (column 47) get one. Its shared-resource hooks hold
// the resources of that set while a creation key is kept, and for player rows those of the
// player's unlocked ability sets: requested with the first player-row key, released with the
// last (the player controller's request count). A dying character (kinds 7 and 8) is forgotten by
// every set. Installs the sets' resource hooks over the entity manager's character resource
// cache. Main thread.
#include "entity/components/CharacterAbilityComponent.h"
#include "entity/core/PooledComponentManager.h"

class DeltaTimer;

class CharacterAbilityComponentManager final : public PooledComponentManager<CharacterAbilityComponent> {
public:
    static constexpr uint32_t kAbilitySetColumn = 47;

    using PooledComponentManager::PooledComponentManager;

    bool Initialize() override;
    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;
    void OnEntityCreated(EntityManager& manager, Entity& entity, const EntityCreateInfo& request,
                         const OriginRows& rows) override;
    void OnBeforeDestruction(EntityManager& manager, Entity& entity) override;
    bool CollectCharacterResources(const CharacterResourceKey& key, const CharacterKeyContext& context,
                                   ResourceRequestSet* request) override;
    bool AreCharacterResourcesReady(const CharacterResourceKey& key, const CharacterKeyContext& context) override;
    void ReleaseCharacterResources(const CharacterResourceKey& key, const CharacterKeyContext& context) override;

    // Every set's frame update, with the frame time scaled by its entity's time scale.
    void UpdatePass(DeltaTimer& timer);

    // A player row: a character row of kind 1 whose column 17 names a group of data table 144
    // with a row of kind 32 or 33 (column 1) and a non-zero column 2.
    static bool IsPlayerRow(const DataRow* characterRow);
};
