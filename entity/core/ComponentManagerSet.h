#pragma once
// ComponentManagerSet: one block holding the manager of every registered component type as a
// member, constructed in registration order and destroyed in reverse; a row whose class a
// subsystem above binds (ComponentClassBinding.h) uses the bound manager instead. Owned by the entity
// manager, which registers the types in table order through Manager(row). Main thread.
#include <cstdint>
#include <memory>

#include "entity/core/AccessPointComponentManager.h"
#include "entity/core/AccessPromptComponent.h"
#include "entity/core/AttachedObjectComponentManager.h"
#include "entity/core/ActionRequestComponent.h"
#include "entity/core/AttachedRenderModelComponentManager.h"
#include "entity/core/CharacterStateComponent.h"
#include "entity/core/ComponentTypeTable.h"
#include "entity/core/EffectComponentManager.h"
#include "entity/core/EntityLinkComponent.h"
#include "entity/core/FadeComponentManager.h"
#include "entity/core/LocatorComponentManager.h"
#include "entity/core/ModelComponentManager.h"
#include "entity/core/NavigationAgentComponentManager.h"
#include "entity/core/FollowerLightComponentManager.h"
#include "entity/core/PooledComponentManager.h"
#include "entity/core/ProgressStateComponentManager.h"
#include "entity/core/RigidBodyComponentManager.h"
#include "entity/core/StandInComponents.h"
#include "entity/core/TerrainComponentManager.h"

class ComponentManagerSet {
public:
    ComponentManagerSet();
    ComponentManagerSet(const ComponentManagerSet&) = delete;
    ComponentManagerSet& operator=(const ComponentManagerSet&) = delete;

    // The manager of table row `row` (0 to 55), null beyond.
    ComponentManager* Manager(uint32_t row) const { return row < kRegisteredComponentTypes ? m_byRow[row] : nullptr; }
    // Stores the index of every class, row r getting `firstIndex` + r.
    void AssignTypeIndex(uint32_t row, ComponentTypeIndex index);

    // The managers other systems reach by name.
    ::FadeComponentManager& FadeComponentManager() { return fadeComponent; }
    ::ModelComponentManager& ModelComponentManager() { return modelComponent; }
    ::EffectComponentManager& EffectComponentManager() { return effectComponent; }
    ::AttachedObjectComponentManager& AttachedObjectComponentManager() { return attachedObjectComponent; }
    ::RigidBodyComponentManager& RigidBodyComponentManager() { return rigidBodyComponent; }
    PooledComponentManager<ActionRequestComponent>& ActionRequestComponentManager() { return actionRequestComponent; }
    PooledComponentManager<CharacterStateComponent>& CharacterStateComponentManager() { return characterStateComponent; }
    ::AttachedRenderModelComponentManager& AttachedRenderModelComponentManager() { return attachedRenderModelComponent; }
    ::NavigationAgentComponentManager& NavigationAgentComponentManager() { return navigationAgentComponent; }
    ::NavigationLinkComponentManager& NavigationLinkComponentManager() { return navigationLinkComponent; }
    PooledComponentManager<ComponentType22>& ComponentType22Manager() { return componentType22; }
    PooledComponentManager<EntityLinkComponent>& EntityLinkComponentManager() { return entityLinkComponent; }
    ::TerrainComponentManager& TerrainComponentManager() { return terrainComponent; }
    ::MagicHolderComponentManager& MagicHolderComponentManager() { return magicHolderComponent; }
    PooledComponentManager<AccessPromptComponent>& AccessPromptComponentManager() { return accessPromptComponent; }
    ::DestructibleComponentManager& DestructibleComponentManager() { return destructibleComponent; }
    ::ObjectBreakerComponentManager& ObjectBreakerComponentManager() { return objectBreakerComponent; }
    ::FollowerLightComponentManager& FollowerLightComponentManager() { return followerLightComponent; }
    ::ProgressStateComponentManager& ProgressStateComponentManager() { return progressStateComponent; }
    PooledComponentManager<ComponentType49>& ComponentType49Manager() { return componentType49; }
    ::ResourceRenderObjectComponentManager& ResourceRenderObjectComponentManager() { return resourceRenderObjectComponent; }
    ::CharacterRenderObjectComponentManager& CharacterRenderObjectComponentManager() { return characterRenderObjectComponent; }
    PooledComponentManager<SceneRenderObjectComponent>& SceneRenderObjectComponentManager() { return sceneRenderObjectComponent; }
    // The row's manager: the model-set subsystem's when it bound one (it derives from the pool).
    PooledComponentManager<ModelSetComponent>& ModelSetComponentManager()
    {
        return *static_cast<PooledComponentManager<ModelSetComponent>*>(m_byRow[55]);
    }

private:
    ::FadeComponentManager fadeComponent{kComponentTypeTable[1]};
    ::ModelComponentManager modelComponent{kComponentTypeTable[2]};
    ::EffectComponentManager effectComponent{kComponentTypeTable[5]};
    ::AttachedObjectComponentManager attachedObjectComponent{kComponentTypeTable[6]};
    ::RigidBodyComponentManager rigidBodyComponent{kComponentTypeTable[7]};
    PooledComponentManager<ActionRequestComponent> actionRequestComponent{kComponentTypeTable[10]};
    PooledComponentManager<CharacterStateComponent> characterStateComponent{kComponentTypeTable[11]};
    ::AttachedRenderModelComponentManager attachedRenderModelComponent{kComponentTypeTable[14]};
    ::VolumeSensorComponentManager volumeSensorComponent{kComponentTypeTable[15]};
    PooledComponentManager<VolumeGroupComponent> volumeGroupComponent{kComponentTypeTable[16]};
    PooledComponentManager<NavigationDataComponent> navigationDataComponent{kComponentTypeTable[17]};
    ::NavigationAgentComponentManager navigationAgentComponent{kComponentTypeTable[18]};
    ::NavigationLinkComponentManager navigationLinkComponent{kComponentTypeTable[19]};
    PooledComponentManager<NavigationObstacleComponent> navigationObstacleComponent{kComponentTypeTable[20]};
    PooledComponentManager<ComponentType22> componentType22{kComponentTypeTable[21]};
    PooledComponentManager<EntityLinkComponent> entityLinkComponent{kComponentTypeTable[22]};
    ::TerrainComponentManager terrainComponent{kComponentTypeTable[23]};
    PooledComponentManager<AccessPromptComponent> accessPromptComponent{kComponentTypeTable[24]};
    AccessPointComponentManager accessPointComponent{kComponentTypeTable[25]};
    ::MagicHolderComponentManager magicHolderComponent{kComponentTypeTable[26]};
    PooledComponentManager<ModelRenderListComponent> modelRenderListComponent{kComponentTypeTable[27]};
    PooledComponentManager<RenderNodeListComponent> renderNodeListComponent{kComponentTypeTable[28]};
    PooledComponentManager<RopeRenderListComponent> ropeRenderListComponent{kComponentTypeTable[29]};
    PooledComponentManager<AiGroupComponent> aiGroupComponent{kComponentTypeTable[31]};
    PooledComponentManager<ActionSourceComponent> actionSourceComponent{kComponentTypeTable[33]};
    PooledComponentManager<ComponentType39> componentType39{kComponentTypeTable[38]};
    LocatorComponentManager locatorComponent{kComponentTypeTable[40]};
    ::DestructibleComponentManager destructibleComponent{kComponentTypeTable[42]};
    ::ObjectBreakerComponentManager objectBreakerComponent{kComponentTypeTable[43]};
    ::FollowerLightComponentManager followerLightComponent{kComponentTypeTable[46]};
    PooledComponentManager<ModelItemComponent> modelItemComponent{kComponentTypeTable[47]};
    PooledComponentManager<ComponentType49> componentType49{kComponentTypeTable[48]};
    PooledComponentManager<SmokeLightComponent> smokeLightComponent{kComponentTypeTable[49]};
    PooledComponentManager<CameraFadeComponent> cameraFadeComponent{kComponentTypeTable[50]};
    ::ResourceRenderObjectComponentManager resourceRenderObjectComponent{kComponentTypeTable[51]};
    ::CharacterRenderObjectComponentManager characterRenderObjectComponent{kComponentTypeTable[52]};
    PooledComponentManager<SceneRenderObjectComponent> sceneRenderObjectComponent{kComponentTypeTable[53]};
    ::ProgressStateComponentManager progressStateComponent{kComponentTypeTable[54]};
    ComponentManager* m_byRow[kRegisteredComponentTypes];
    // Managers made by the rows' bindings (ComponentClassBinding.h), in place of the stand-ins;
    // rows whose class lives only above the entity core get their stand-in here when unbound
    // (a pool that is never initialised must not exist: its allocator would outlive its use).
    std::unique_ptr<ComponentManager> m_bound[kRegisteredComponentTypes];
};
