#include "entity/character/CharacterModelComponentClasses.h"

#include <new>

#include "entity/character/BehaviourModuleComponent.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/character/CharacterModelManagers.h"
#include "entity/character/DetailLevelComponent.h"
#include "entity/character/EventObjectHolderComponentManager.h"
#include "entity/character/ModelSetBuilder.h"
#include "entity/character/ModelSetComponentManager.h"
#include "entity/character/ModelSkeletonComponent.h"
#include "entity/core/ComponentClassBinding.h"
#include "gameplay/HitDetectionSystem.h"

namespace {

template <class Manager>
ComponentManager* MakeCharacterModelManager(const ComponentTypeInfo& info)
{
    return new (std::nothrow) Manager(info);
}

}  // namespace

void RegisterCharacterModelComponentClasses()
{
    BindComponentClass(0, &MakeCharacterModelManager<CharacterPackComponentManager>);
    BindComponentClass(4, &MakeCharacterModelManager<ModelSkeletonComponentManager>);
    BindComponentClass(12, &MakeCharacterModelManager<PooledComponentManager<DetailLevelComponent>>);
    BindComponentClass(30, &MakeCharacterModelManager<CharacterCombatComponentManager>);
    BindComponentClass(34, &MakeCharacterModelManager<BehaviourModuleComponentManager>);
    BindComponentClass(35, &MakeCharacterModelManager<CharacterStatusComponentManager>);
    BindComponentClass(36, &MakeCharacterModelManager<BodyLayerSwitchComponentManager>);
    BindComponentClass(39, &MakeCharacterModelManager<EventObjectHolderComponentManager>);
    BindComponentClass(55, &ModelSetComponentManager::Create);
    ModelSetComponent::SetBuildFunction(&model_set_build::Build);
    SetWeaponStatsSource(&CharacterCombatComponent::FillWeaponStats);
    SetAttackerTargetSource(&CharacterCombatComponent::CurrentTargetEntityOf);
}
