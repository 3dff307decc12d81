#pragma once
// The component classes whose payloads their own subsystems fill in (character components,
// models, attachments and behaviour modules): so far each is an empty component that its
// pooled manager can make, find and destroy, so that entities get their full component sets.
// A subsystem that gives a class its payload moves it into a header of its own.
#include "entity/core/AccessPointComponent.h"
#include "entity/core/ActionSourceComponent.h"
#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/AttachedRenderModelComponent.h"
#include "entity/core/CameraFadeComponent.h"
#include "entity/core/CharacterRenderObjectComponent.h"
#include "entity/core/Component.h"
#include "entity/core/DestructibleComponent.h"
#include "entity/core/EffectComponent.h"
#include "entity/core/FadeComponent.h"
#include "entity/core/LocatorComponent.h"
#include "entity/core/MagicHolderComponent.h"
#include "entity/core/ModelComponent.h"
#include "entity/core/ModelItemComponent.h"
#include "entity/core/ModelRenderListComponent.h"
#include "entity/core/ModelSetComponent.h"
#include "entity/core/NavigationAgentComponent.h"
#include "entity/core/NavigationDataComponent.h"
#include "entity/core/NavigationLinkComponent.h"
#include "entity/core/NavigationObstacleComponent.h"
#include "entity/core/ObjectBreakerComponent.h"
#include "entity/core/ProgressStateComponent.h"
#include "entity/core/RenderNodeListComponent.h"
#include "entity/core/ResourceRenderObjectComponent.h"
#include "entity/core/RigidBodyComponent.h"
#include "entity/core/RopeRenderListComponent.h"
#include "entity/core/SceneRenderObjectComponent.h"
#include "entity/core/SmokeLightComponent.h"
#include "entity/core/VolumeGroupComponent.h"
#include "entity/core/VolumeSensorComponent.h"

#define TORVALE_STAND_IN_COMPONENT(Name) \
    class Name final : public TypedComponent<Name> {};

TORVALE_STAND_IN_COMPONENT(ComponentType22)
TORVALE_STAND_IN_COMPONENT(AiGroupComponent)
TORVALE_STAND_IN_COMPONENT(ComponentType39)
TORVALE_STAND_IN_COMPONENT(ComponentType49)

#undef TORVALE_STAND_IN_COMPONENT

// The stand-in of a class that a subsystem above the entity core defines (and binds to its row,
// ComponentClassBinding.h): answers that class's type index, so that an entity manager built
// without the subsystem still makes entities with the type.
template <class Declared>
class StandInComponent final : public Component {
public:
    ComponentTypeIndex GetTypeIndex() const override { return g_componentTypeIndex<Declared>; }
};

class AiCombatComponent;
class SoundEmitterComponent;
class AnimationComponent;
class CharacterSoundComponent;
class ModelSkeletonComponent;
class DetailLevelComponent;
class BehaviourModuleComponent;
class BodyLayerSwitchComponent;
class CharacterBodyComponent;
class CharacterCombatComponent;
class CharacterComponent;
class CharacterPackComponent;
class CharacterStatusComponent;
class EventObjectHolderComponent;
class CharacterAbilityComponent;
class MagicSlotComponent;
class ChildEntityComponent;
