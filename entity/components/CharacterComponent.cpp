#include "entity/components/CharacterComponent.h"

#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "entity/components/AnimationComponent.h"
#include "entity/core/ActionRequestComponent.h"
#include "entity/core/CharacterStateComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityLinkComponent.h"
#include "entity/core/OriginRows.h"
#include "entity/core/ProgressStateComponent.h"
#include "entity/core/StandInComponents.h"
#include "entity/character/CharacterCombatComponent.h"
#include "entity/character/CharacterStatusComponent.h"
#include "entity/components/CharacterSoundComponent.h"
#include "entity/core/EntityCreateInfo.h"
#include "physics/AttachedCollisionObject.h"
#include "platform/scene/SceneNode.h"
#include "gameplay/BattleParameters.h"

namespace {

constexpr uint32_t kMovementTable = 42;
constexpr uint32_t kFallThresholdColumn = 14;
constexpr uint32_t kDefinitionKindColumn = 1;
// Byte of an object row (data table 37) that enables the object's ledge detector.
constexpr uint32_t kObjectLedgeByte = 41;

// Row 0 of data table 42, the movement row every character starts on; looked up while the table
// is loaded (null before: a missing row reads as all zero).
const DataRow* DefaultMovementRow()
{
    DataTableManager* tables = DataTableManager::Get();
    const DataTable* table = tables != nullptr ? tables->FindTable(kMovementTable) : nullptr;
    return table != nullptr && table->IsUsable() ? table->GetRowAt(0) : nullptr;
}

template <class T>
T* SiblingOf(Entity* entity)
{
    return entity != nullptr ? ComponentAs<T>(entity->GetComponent(g_componentTypeIndex<T>)) : nullptr;
}

}  // namespace

CharacterComponent::CharacterComponent()
{
    movementRow = DefaultMovementRow();
    facing.SetRow(movementRow);
    movement.row = movementRow;
    movementLock.row = movementRow;
    movementLock.owner = this;
    verticalMotion.row = movementRow;
    verticalMotion.gravity.row = movementRow;
    verticalMotion.gravity.owner = this;
    fallThreshold = RowFloat(movementRow, kFallThresholdColumn);
    ledgeDetector.owner = this;
}

CharacterComponent::~CharacterComponent()
{
    ReleaseVoiceBank();
    ReleaseVolumeContacts();
    ReleaseHitVolumes();
    ReleaseExclusionVolume();
}

AnimationComponent* CharacterComponent::GetBoundAnimation() const
{
    // `animation` is cached as the type-4 sibling whatever its class; only the real class has
    // the mode and flag words.
    return animation != nullptr ? dynamic_cast<AnimationComponent*>(reinterpret_cast<Component*>(animation)) : nullptr;
}

bool CharacterComponent::Prepare(const ComponentBuildContext& context)
{
    Entity* entity = context.entity != nullptr ? context.entity : GetEntity();
    if (entity != nullptr && SiblingOf<AnimationComponent>(entity) != nullptr) {
        ProgressStateComponent::ComputeKey(FindEntityVariantRow(*entity), progressKey);
    }
    return true;
}

bool CharacterComponent::Initialize(const ComponentBuildContext& context)
{
    Entity* entity = context.entity != nullptr ? context.entity : GetEntity();
    listenerOwner = this;
    selfEntity = entity;
    entityId = entity != nullptr ? entity->GetId() : 0;
    model = SiblingOf<ModelComponent>(entity);
    body = SiblingOf<CharacterBodyComponent>(entity);
    // Only the real class has the listener list: a stand-in of type 31 (an entity manager built
    // without the character model subsystem) must not be read as one.
    attachment = entity != nullptr
                     ? dynamic_cast<CharacterCombatComponent*>(entity->GetComponent(g_componentTypeIndex<CharacterCombatComponent>))
                     : nullptr;
    animation = SiblingOf<AnimationComponent>(entity);
    if (AnimationComponent* bound = GetBoundAnimation()) {
        timelinePlayer = &bound->GetTimelinePlayer();
        slots.lookAtInput = &bound->GetLookAtInput();
        slots.lookPointInput = &bound->GetLookPointInput();
    }
    navigationAgent = SiblingOf<NavigationAgentComponent>(entity);
    attachedObjects = SiblingOf<AttachedObjectComponent>(entity);
    entityLink = SiblingOf<EntityLinkComponent>(entity);
    state = SiblingOf<CharacterStateComponent>(entity);
    effects = SiblingOf<EffectComponent>(entity);
    soundLoops.soundComponent = SiblingOf<CharacterSoundComponent>(entity);
    soundLoops.animation = animation;
    if (entity != nullptr && entity->GetSceneNode() != nullptr) {
        const float* euler = entity->GetSceneNode()->GetRotation();
        SetRotation(Vector3{euler[0], euler[1], euler[2]});
    }

    weaponStance.entity = entity;
    weaponStance.animation = animation;
    weaponStance.attachment = attachment;
    weaponStance.aiCombat = SiblingOf<AiCombatComponent>(entity);
    weaponStance.character = this;
    weaponStance.actionController = state != nullptr ? state->battleActionController.get() : nullptr;
    weaponStance.flags |= WeaponStance::kSetByCharacterRow;
    slots.linkedEntity = entity;
    slots.state = state;
    slots.attachment = attachment;
    slots.animation = animation;

    // The linked block follows the character's state unless it stands still (definition kinds 7
    // and 8) or is only carried along.
    const DataRow* definition = context.rows != nullptr ? context.rows->Get(kRowTable26) : nullptr;
    const uint32_t kind = RowWord(definition, kDefinitionKindColumn);
    const bool follows = state != nullptr && kind != 7 && kind != 8 && entity != nullptr &&
                         !entity->HasFlag(kEntityOptionVariant);
    linkedWord = follows ? (linkedWord | 1) : (linkedWord & ~uint64_t(1));

    nodeReactions.Initialize(model, SiblingOf<LocatorComponent>(entity), attachment,
                             SiblingOf<CharacterStatusComponent>(entity));
    for (PairLink* link : {&pairHost, &pairGuest}) {
        link->entity = entity;
        link->status = SiblingOf<CharacterStatusComponent>(entity);
        link->enabled = 0;
    }
    interactionSearch.owner = this;
    // A full listener list of the combat component leaves the character without battle
    // notifications; it works on without them.
    if (attachment != nullptr && attachment->GetListenerCount() < CharacterCombatComponent::kMaxListeners) {
        attachment->AddListener(&battleListener);
    }
    if (entity != nullptr && OriginKind(entity->GetOriginId()) == 2 && context.rows != nullptr) {
        ledgeDetector.rowByte = RowByte(context.rows->Get(kRowTable37), kObjectLedgeByte);
    }
    stuckDetector.entity = entity;
    flags |= kActionKind24Allowed;
    // An entity-link component that already has a listener keeps it as its only one.
    if (entityLink != nullptr && entityLink->listeners.empty()) {
        entityLink->AddListener(&linkListener);
    }
    return true;
}

void CharacterComponent::Shutdown(Entity*)
{
    // Pending environment queries of this entity are dropped with their answers (they find the
    // character by id, so a late answer lands nowhere).
    flags &= ~kEnvironmentQueryPending;
    if (entityLink != nullptr) {
        entityLink->RemoveListener(&linkListener);
    }
    parameterFades.ReleaseAll();
    nodeReactions.StopTimedEntries();
    if (attachment != nullptr) {
        attachment->RemoveListener(&battleListener);
    }
    soundLoops.Stop();
    soundLoopsStopped = 1;

    slots.linkedEntity = nullptr;
    slots.state = nullptr;
    slots.attachment = nullptr;
    slots.animation = nullptr;
    slots.lookAtInput = nullptr;
    slots.lookPointInput = nullptr;
    timelinePlayer = nullptr;
    weaponStance.entity = nullptr;
    weaponStance.heldObject = nullptr;

    ReleaseHitVolumes();
    for (PairLink* link : {&pairHost, &pairGuest}) {
        link->entity = nullptr;
        link->status = nullptr;
    }

    movementLock.owner = nullptr;
    verticalMotion.gravity.owner = nullptr;
    linkedEntity = nullptr;
    linkedWord &= ~uint64_t(1);
    linkedCharacter = nullptr;
    linkedState = nullptr;
    selfEntity = nullptr;
    interactionSearch.owner = nullptr;

    // A host leaving ends the pair on both sides.
    if (pairHost.partnerId != 0 && pairHost.enabled != 0) {
        if (CharacterComponent* partner = FindCharacterComponent(pairHost.partnerId)) {
            partner->pairHost.End();
        }
        pairGuest.End();
    }
    pairHost.partnerId = 0;
    pairHost.End();
    ReleaseExclusionVolume();

    // Neither side of a mirror link may outlive the other.
    if (mirroredCharacter != nullptr) {
        mirroredCharacter->SetActionMirror(nullptr);
    }
    SetActionMirror(nullptr);
    for (TimelineSlotRequest& request : timelineSlotRequests) {
        request.owner = nullptr;
    }
}

void CharacterComponent::ReleaseExclusionVolume()
{
    if (exclusionVolume != nullptr) {
        exclusionVolume->Release();
        exclusionVolume = nullptr;
    }
}

bool CharacterComponent::IsGroundHeld() const
{
    return battleParameters != nullptr && battleParameters->HasCondition(BattleParameters::kConditionHoldsGround);
}

void CharacterComponent::SetHitVolumeFlag(bool enabled, uint32_t reason)
{
    if (reason >= 32) {
        return;
    }
    const uint32_t bit = 1u << reason;
    hitVolumeOffReasons = enabled ? (hitVolumeOffReasons & ~bit) : (hitVolumeOffReasons | bit);
    // Each group keeps its own switch of the bit: its volumes collide while all eight are on.
    for (uint64_t g = 0; g < hitVolumeGroupCount; ++g) {
        hitVolumeGroups[g].SetMaskBit(enabled, reason);
    }
}
