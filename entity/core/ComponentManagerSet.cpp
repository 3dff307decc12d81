#include "entity/core/ComponentManagerSet.h"

#include "entity/core/ComponentClassBinding.h"

namespace {

// The stand-in manager of a row whose class is defined above the entity core.
std::unique_ptr<ComponentManager> MakeStandInManager(uint32_t row)
{
    switch (row) {
    case 0: return std::make_unique<PooledComponentManager<StandInComponent<CharacterPackComponent>>>(kComponentTypeTable[0]);
    case 3: return std::make_unique<PooledComponentManager<StandInComponent<AnimationComponent>>>(kComponentTypeTable[3]);
    case 4: return std::make_unique<PooledComponentManager<StandInComponent<ModelSkeletonComponent>>>(kComponentTypeTable[4]);
    case 8: return std::make_unique<PooledComponentManager<StandInComponent<SoundEmitterComponent>>>(kComponentTypeTable[8]);
    case 9: return std::make_unique<PooledComponentManager<StandInComponent<CharacterBodyComponent>>>(kComponentTypeTable[9]);
    case 12: return std::make_unique<PooledComponentManager<StandInComponent<DetailLevelComponent>>>(kComponentTypeTable[12]);
    case 13: return std::make_unique<PooledComponentManager<StandInComponent<CharacterComponent>>>(kComponentTypeTable[13]);
    case 30: return std::make_unique<PooledComponentManager<StandInComponent<CharacterCombatComponent>>>(kComponentTypeTable[30]);
    case 32: return std::make_unique<PooledComponentManager<StandInComponent<AiCombatComponent>>>(kComponentTypeTable[32]);
    case 37: return std::make_unique<PooledComponentManager<StandInComponent<CharacterSoundComponent>>>(kComponentTypeTable[37]);
    case 34: return std::make_unique<PooledComponentManager<StandInComponent<BehaviourModuleComponent>>>(kComponentTypeTable[34]);
    case 35: return std::make_unique<PooledComponentManager<StandInComponent<CharacterStatusComponent>>>(kComponentTypeTable[35]);
    case 36: return std::make_unique<PooledComponentManager<StandInComponent<BodyLayerSwitchComponent>>>(kComponentTypeTable[36]);
    case 39: return std::make_unique<PooledComponentManager<StandInComponent<EventObjectHolderComponent>>>(kComponentTypeTable[39]);
    // The model-set component is the entity core's own class; the subsystem above binds the
    // manager that steps it each frame.
    case 55: return std::make_unique<PooledComponentManager<ModelSetComponent>>(kComponentTypeTable[55]);
    case 41: return std::make_unique<PooledComponentManager<StandInComponent<CharacterAbilityComponent>>>(kComponentTypeTable[41]);
    case 44: return std::make_unique<PooledComponentManager<StandInComponent<MagicSlotComponent>>>(kComponentTypeTable[44]);
    case 45: return std::make_unique<PooledComponentManager<StandInComponent<ChildEntityComponent>>>(kComponentTypeTable[45]);
    default: return nullptr;
    }
}

}  // namespace

ComponentManagerSet::ComponentManagerSet()
    : m_byRow{nullptr,  // bound, or a stand-in made below
              &fadeComponent,
              &modelComponent,
              nullptr,  // bound, or a stand-in made below
              nullptr,  // bound, or a stand-in made below
              &effectComponent,
              &attachedObjectComponent,
              &rigidBodyComponent,
              nullptr,  // bound, or a stand-in made below
              nullptr,  // bound, or a stand-in made below
              &actionRequestComponent,
              &characterStateComponent,
              nullptr,  // bound, or a stand-in made below
              nullptr,
              &attachedRenderModelComponent,
              &volumeSensorComponent,
              &volumeGroupComponent,
              &navigationDataComponent,
              &navigationAgentComponent,
              &navigationLinkComponent,
              &navigationObstacleComponent,
              &componentType22,
              &entityLinkComponent,
              &terrainComponent,
              &accessPromptComponent,
              &accessPointComponent,
              &magicHolderComponent,
              &modelRenderListComponent,
              &renderNodeListComponent,
              &ropeRenderListComponent,
              nullptr,
              &aiGroupComponent,
              nullptr,
              &actionSourceComponent,
              nullptr,
              nullptr,
              nullptr,
              nullptr,  // bound, or a stand-in made below
              &componentType39,
              nullptr,  // bound, or a stand-in made below
              &locatorComponent,
              nullptr,  // bound, or a stand-in made below
              &destructibleComponent,
              &objectBreakerComponent,
              nullptr,  // bound, or a stand-in made below
              nullptr,  // bound, or a stand-in made below
              &followerLightComponent,
              &modelItemComponent,
              &componentType49,
              &smokeLightComponent,
              &cameraFadeComponent,
              &resourceRenderObjectComponent,
              &characterRenderObjectComponent,
              &sceneRenderObjectComponent,
              &progressStateComponent,
              nullptr}  // bound, or a plain pool made below
{
    for (uint32_t row = 0; row < kRegisteredComponentTypes; ++row) {
        if (ComponentManagerFactory make = GetComponentClassBinding(row)) {
            m_bound[row].reset(make(kComponentTypeTable[row]));
        }
        if (m_bound[row] == nullptr && m_byRow[row] == nullptr) {
            m_bound[row] = MakeStandInManager(row);
        }
        if (m_bound[row] != nullptr) {
            m_byRow[row] = m_bound[row].get();
        }
    }
}

void ComponentManagerSet::AssignTypeIndex(uint32_t row, ComponentTypeIndex index)
{
    switch (row) {
    case 0: g_componentTypeIndex<CharacterPackComponent> = index; break;
    case 1: g_componentTypeIndex<FadeComponent> = index; break;
    case 2: g_componentTypeIndex<ModelComponent> = index; break;
    case 3: g_componentTypeIndex<AnimationComponent> = index; break;
    case 4: g_componentTypeIndex<ModelSkeletonComponent> = index; break;
    case 5: g_componentTypeIndex<EffectComponent> = index; break;
    case 6: g_componentTypeIndex<AttachedObjectComponent> = index; break;
    case 7: g_componentTypeIndex<RigidBodyComponent> = index; break;
    case 8: g_componentTypeIndex<SoundEmitterComponent> = index; break;
    case 9: g_componentTypeIndex<CharacterBodyComponent> = index; break;
    case 10: g_componentTypeIndex<ActionRequestComponent> = index; break;
    case 11: g_componentTypeIndex<CharacterStateComponent> = index; break;
    case 12: g_componentTypeIndex<DetailLevelComponent> = index; break;
    case 13: g_componentTypeIndex<CharacterComponent> = index; break;
    case 14: g_componentTypeIndex<AttachedRenderModelComponent> = index; break;
    case 15: g_componentTypeIndex<VolumeSensorComponent> = index; break;
    case 16: g_componentTypeIndex<VolumeGroupComponent> = index; break;
    case 17: g_componentTypeIndex<NavigationDataComponent> = index; break;
    case 18: g_componentTypeIndex<NavigationAgentComponent> = index; break;
    case 19: g_componentTypeIndex<NavigationLinkComponent> = index; break;
    case 20: g_componentTypeIndex<NavigationObstacleComponent> = index; break;
    case 21: g_componentTypeIndex<ComponentType22> = index; break;
    case 22: g_componentTypeIndex<EntityLinkComponent> = index; break;
    case 23: g_componentTypeIndex<TerrainComponent> = index; break;
    case 24: g_componentTypeIndex<AccessPromptComponent> = index; break;
    case 25: g_componentTypeIndex<AccessPointComponent> = index; break;
    case 26: g_componentTypeIndex<MagicHolderComponent> = index; break;
    case 27: g_componentTypeIndex<ModelRenderListComponent> = index; break;
    case 28: g_componentTypeIndex<RenderNodeListComponent> = index; break;
    case 29: g_componentTypeIndex<RopeRenderListComponent> = index; break;
    case 30: g_componentTypeIndex<CharacterCombatComponent> = index; break;
    case 31: g_componentTypeIndex<AiGroupComponent> = index; break;
    case 32: g_componentTypeIndex<AiCombatComponent> = index; break;
    case 33: g_componentTypeIndex<ActionSourceComponent> = index; break;
    case 34: g_componentTypeIndex<BehaviourModuleComponent> = index; break;
    case 35: g_componentTypeIndex<CharacterStatusComponent> = index; break;
    case 36: g_componentTypeIndex<BodyLayerSwitchComponent> = index; break;
    case 37: g_componentTypeIndex<CharacterSoundComponent> = index; break;
    case 38: g_componentTypeIndex<ComponentType39> = index; break;
    case 39: g_componentTypeIndex<EventObjectHolderComponent> = index; break;
    case 40: g_componentTypeIndex<LocatorComponent> = index; break;
    case 41: g_componentTypeIndex<CharacterAbilityComponent> = index; break;
    case 42: g_componentTypeIndex<DestructibleComponent> = index; break;
    case 43: g_componentTypeIndex<ObjectBreakerComponent> = index; break;
    case 44: g_componentTypeIndex<MagicSlotComponent> = index; break;
    case 45: g_componentTypeIndex<ChildEntityComponent> = index; break;
    case 46: g_componentTypeIndex<FollowerLightComponent> = index; break;
    case 47: g_componentTypeIndex<ModelItemComponent> = index; break;
    case 48: g_componentTypeIndex<ComponentType49> = index; break;
    case 49: g_componentTypeIndex<SmokeLightComponent> = index; break;
    case 50: g_componentTypeIndex<CameraFadeComponent> = index; break;
    case 51: g_componentTypeIndex<ResourceRenderObjectComponent> = index; break;
    case 52: g_componentTypeIndex<CharacterRenderObjectComponent> = index; break;
    case 53: g_componentTypeIndex<SceneRenderObjectComponent> = index; break;
    case 54: g_componentTypeIndex<ProgressStateComponent> = index; break;
    case 55: g_componentTypeIndex<ModelSetComponent> = index; break;
    default: break;
    }
}
