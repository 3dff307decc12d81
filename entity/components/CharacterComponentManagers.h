#pragma once
// The managers of the character components: the character body (type 10, needed by entities of
// category 7 and by those built with a row of data table 28 or 368) and the character component
// (type 14). RegisterCharacterComponentClasses binds them to their rows before an entity manager
// is made (the game assembly at start-up, tests in their set-up).
#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/core/PooledComponentManager.h"

class DeltaTimer;

class CharacterBodyComponentManager final : public PooledComponentManager<CharacterBodyComponent> {
public:
    using PooledComponentManager::PooledComponentManager;
    void DeclareComponentTypes(ComponentMask& mask, const EntityCreateInfo& request, const OriginRows& rows) override;

    // The three frame phases, in this order within the frame, each posted over the live list.
    void SyncFromEntityPhase(const DeltaTimer& timer);
    void PrePhysicsPhase(const DeltaTimer& timer);
    void PostPhysicsPhase(const DeltaTimer& timer);
};

class CharacterComponentManager final : public PooledComponentManager<CharacterComponent> {
public:
    using PooledComponentManager::PooledComponentManager;
    void OnAfterActivation(EntityManager& manager, Entity& entity) override;
};

void RegisterCharacterComponentClasses();
