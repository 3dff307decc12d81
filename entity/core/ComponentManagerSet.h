#pragma once
// ComponentManagerSet: one block holding the manager of every registered component type as a
// member, constructed in registration order and destroyed in reverse. Owned by the entity
// manager, which registers the types in table order through Manager(row). Main thread.
#include <cstdint>

#include "entity/core/AccessPromptComponent.h"
#include "entity/core/ActionRequestComponent.h"
#include "entity/core/CharacterStateComponent.h"
#include "entity/core/ComponentTypeTable.h"
#include "entity/core/EntityLinkComponent.h"
#include "entity/core/FollowerLightComponent.h"
#include "entity/core/PooledComponentManager.h"
#include "entity/core/StandInComponents.h"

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
    PooledComponentManager<FadeComponent>& FadeComponentManager() { return fadeComponent; }
    PooledComponentManager<ModelComponent>& ModelComponentManager() { return modelComponent; }
    PooledComponentManager<AnimationComponent>& AnimationComponentManager() { return animationComponent; }
    PooledComponentManager<ComponentType5>& ComponentType5Manager() { return componentType5; }
    PooledComponentManager<EffectComponent>& EffectComponentManager() { return effectComponent; }
    PooledComponentManager<AttachedObjectComponent>& AttachedObjectComponentManager() { return attachedObjectComponent; }
    PooledComponentManager<ComponentType8>& ComponentType8Manager() { return componentType8; }
    PooledComponentManager<ComponentType9>& ComponentType9Manager() { return componentType9; }
    PooledComponentManager<CharacterBodyComponent>& CharacterBodyComponentManager() { return characterBodyComponent; }
    PooledComponentManager<ActionRequestComponent>& ActionRequestComponentManager() { return actionRequestComponent; }
    PooledComponentManager<CharacterStateComponent>& CharacterStateComponentManager() { return characterStateComponent; }
    PooledComponentManager<CharacterComponent>& CharacterComponentManager() { return characterComponent; }
    PooledComponentManager<AttachedRenderModelComponent>& AttachedRenderModelComponentManager() { return attachedRenderModelComponent; }
    PooledComponentManager<NavigationAgentComponent>& NavigationAgentComponentManager() { return navigationAgentComponent; }
    PooledComponentManager<ComponentType20>& ComponentType20Manager() { return componentType20; }
    PooledComponentManager<ComponentType22>& ComponentType22Manager() { return componentType22; }
    PooledComponentManager<EntityLinkComponent>& EntityLinkComponentManager() { return entityLinkComponent; }
    PooledComponentManager<ComponentType24>& ComponentType24Manager() { return componentType24; }
    PooledComponentManager<ComponentType27>& ComponentType27Manager() { return componentType27; }
    PooledComponentManager<AttachmentComponent>& AttachmentComponentManager() { return attachmentComponent; }
    PooledComponentManager<ComponentType37>& ComponentType37Manager() { return componentType37; }
    PooledComponentManager<CharacterSoundComponent>& CharacterSoundComponentManager() { return characterSoundComponent; }
    PooledComponentManager<MagicSlotComponent>& MagicSlotComponentManager() { return magicSlotComponent; }
    PooledComponentManager<ChildEntityComponent>& ChildEntityComponentManager() { return childEntityComponent; }
    PooledComponentManager<FollowerLightComponent>& FollowerLightComponentManager() { return followerLightComponent; }
    PooledComponentManager<ComponentType49>& ComponentType49Manager() { return componentType49; }
    PooledComponentManager<ModelSetComponent>& ModelSetComponentManager() { return modelSetComponent; }

private:
    PooledComponentManager<ComponentType1> componentType1{kComponentTypeTable[0]};
    PooledComponentManager<FadeComponent> fadeComponent{kComponentTypeTable[1]};
    PooledComponentManager<ModelComponent> modelComponent{kComponentTypeTable[2]};
    PooledComponentManager<AnimationComponent> animationComponent{kComponentTypeTable[3]};
    PooledComponentManager<ComponentType5> componentType5{kComponentTypeTable[4]};
    PooledComponentManager<EffectComponent> effectComponent{kComponentTypeTable[5]};
    PooledComponentManager<AttachedObjectComponent> attachedObjectComponent{kComponentTypeTable[6]};
    PooledComponentManager<ComponentType8> componentType8{kComponentTypeTable[7]};
    PooledComponentManager<ComponentType9> componentType9{kComponentTypeTable[8]};
    PooledComponentManager<CharacterBodyComponent> characterBodyComponent{kComponentTypeTable[9]};
    PooledComponentManager<ActionRequestComponent> actionRequestComponent{kComponentTypeTable[10]};
    PooledComponentManager<CharacterStateComponent> characterStateComponent{kComponentTypeTable[11]};
    PooledComponentManager<ComponentType13> componentType13{kComponentTypeTable[12]};
    PooledComponentManager<CharacterComponent> characterComponent{kComponentTypeTable[13]};
    PooledComponentManager<AttachedRenderModelComponent> attachedRenderModelComponent{kComponentTypeTable[14]};
    PooledComponentManager<ComponentType16> componentType16{kComponentTypeTable[15]};
    PooledComponentManager<ComponentType17> componentType17{kComponentTypeTable[16]};
    PooledComponentManager<ComponentType18> componentType18{kComponentTypeTable[17]};
    PooledComponentManager<NavigationAgentComponent> navigationAgentComponent{kComponentTypeTable[18]};
    PooledComponentManager<ComponentType20> componentType20{kComponentTypeTable[19]};
    PooledComponentManager<ComponentType21> componentType21{kComponentTypeTable[20]};
    PooledComponentManager<ComponentType22> componentType22{kComponentTypeTable[21]};
    PooledComponentManager<EntityLinkComponent> entityLinkComponent{kComponentTypeTable[22]};
    PooledComponentManager<ComponentType24> componentType24{kComponentTypeTable[23]};
    PooledComponentManager<AccessPromptComponent> accessPromptComponent{kComponentTypeTable[24]};
    PooledComponentManager<AccessPointComponent> accessPointComponent{kComponentTypeTable[25]};
    PooledComponentManager<ComponentType27> componentType27{kComponentTypeTable[26]};
    PooledComponentManager<ComponentType28> componentType28{kComponentTypeTable[27]};
    PooledComponentManager<ComponentType29> componentType29{kComponentTypeTable[28]};
    PooledComponentManager<ComponentType30> componentType30{kComponentTypeTable[29]};
    PooledComponentManager<AttachmentComponent> attachmentComponent{kComponentTypeTable[30]};
    PooledComponentManager<AiGroupComponent> aiGroupComponent{kComponentTypeTable[31]};
    PooledComponentManager<AiCombatComponent> aiCombatComponent{kComponentTypeTable[32]};
    PooledComponentManager<ComponentType34> componentType34{kComponentTypeTable[33]};
    PooledComponentManager<BehaviourModuleComponent> behaviourModuleComponent{kComponentTypeTable[34]};
    PooledComponentManager<CharacterStatusComponent> characterStatusComponent{kComponentTypeTable[35]};
    PooledComponentManager<ComponentType37> componentType37{kComponentTypeTable[36]};
    PooledComponentManager<CharacterSoundComponent> characterSoundComponent{kComponentTypeTable[37]};
    PooledComponentManager<ComponentType39> componentType39{kComponentTypeTable[38]};
    PooledComponentManager<ComponentType40> componentType40{kComponentTypeTable[39]};
    PooledComponentManager<LocatorComponent> locatorComponent{kComponentTypeTable[40]};
    PooledComponentManager<ComponentType42> componentType42{kComponentTypeTable[41]};
    PooledComponentManager<ComponentType43> componentType43{kComponentTypeTable[42]};
    PooledComponentManager<ComponentType44> componentType44{kComponentTypeTable[43]};
    PooledComponentManager<MagicSlotComponent> magicSlotComponent{kComponentTypeTable[44]};
    PooledComponentManager<ChildEntityComponent> childEntityComponent{kComponentTypeTable[45]};
    PooledComponentManager<FollowerLightComponent> followerLightComponent{kComponentTypeTable[46]};
    PooledComponentManager<ComponentType48> componentType48{kComponentTypeTable[47]};
    PooledComponentManager<ComponentType49> componentType49{kComponentTypeTable[48]};
    PooledComponentManager<ComponentType50> componentType50{kComponentTypeTable[49]};
    PooledComponentManager<ComponentType51> componentType51{kComponentTypeTable[50]};
    PooledComponentManager<ComponentType52> componentType52{kComponentTypeTable[51]};
    PooledComponentManager<ComponentType53> componentType53{kComponentTypeTable[52]};
    PooledComponentManager<ComponentType54> componentType54{kComponentTypeTable[53]};
    PooledComponentManager<ComponentType55> componentType55{kComponentTypeTable[54]};
    PooledComponentManager<ModelSetComponent> modelSetComponent{kComponentTypeTable[55]};
    ComponentManager* m_byRow[kRegisteredComponentTypes];
};
