#include "entity/character/CharacterModelComponentClasses.h"

#include <new>

#include "entity/character/BehaviourModuleComponent.h"
#include "entity/character/BodyLayerSwitchComponent.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/character/CharacterStatusComponent.h"
#include "entity/core/ComponentClassBinding.h"
#include "entity/core/PooledComponentManager.h"

namespace {

template <class T>
ComponentManager* MakeCharacterModelManager(const ComponentTypeInfo& info)
{
    return new (std::nothrow) PooledComponentManager<T>(info);
}

}  // namespace

void RegisterCharacterModelComponentClasses()
{
    BindComponentClass(30, &MakeCharacterModelManager<CharacterCombatComponent>);
    BindComponentClass(34, &MakeCharacterModelManager<BehaviourModuleComponent>);
    BindComponentClass(35, &MakeCharacterModelManager<CharacterStatusComponent>);
    BindComponentClass(36, &MakeCharacterModelManager<BodyLayerSwitchComponent>);
}
