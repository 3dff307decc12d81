#include "entity/core/ComponentManager.h"

bool ComponentManager::CollectCharacterResources(const CharacterResourceKey&, const CharacterKeyContext&,
                                                 ResourceRequestSet*)
{
    return true;
}

bool ComponentManager::AreCharacterResourcesReady(const CharacterResourceKey&, const CharacterKeyContext&)
{
    return true;
}

void ComponentManager::ReleaseCharacterResources(const CharacterResourceKey&, const CharacterKeyContext&) {}
void ComponentManager::DeclareComponentTypes(ComponentMask&, const EntityCreateInfo&, const OriginRows&) {}
void ComponentManager::OnEntityCreated(EntityManager&, Entity&, const EntityCreateInfo&, const OriginRows&) {}
void ComponentManager::OnEntityCreationFailed(EntityManager&, const EntityCreateInfo&) {}
void ComponentManager::OnBeforeActivation(EntityManager&, Entity&) {}
void ComponentManager::OnAfterActivation(EntityManager&, Entity&) {}
void ComponentManager::OnBeforeDestruction(EntityManager&, Entity&) {}
void ComponentManager::OnAfterDestruction(EntityManager&, Entity&) {}
