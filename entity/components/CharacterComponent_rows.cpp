// Setting a character up from its definition rows, at creation and before activation.
#include <cmath>

#include "data/resource/CharacterLoaderCache.h"
#include "data/tables/DataRow.h"
#include "entity/components/AnimationComponent.h"
#include "entity/character/CharacterStatusComponent.h"
#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/NavigationAgentComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityCreateInfo.h"
#include "entity/core/EntityReference.h"
#include "entity/core/OriginRows.h"
#include "entity/core/StandInComponents.h"
#include "entity/util/XorShift128.h"
#include "platform/scene/SceneNode.h"
#include "story/CharacterTimelinePlayer.h"
#include "story/KeyedStateTable.h"

namespace character_rows {

constexpr uint32_t kMovementRowTable = 42;
constexpr uint32_t kFootstepTable = 280;
constexpr uint32_t kPushRuleTable = 622;
constexpr int32_t kLinkedVariationBase = 151;
constexpr uint32_t kNoVoice = 255;
constexpr float kRowsEpsilon = 1.1920929e-7f;
constexpr uint64_t kFlagMovementRowFromTimelines = uint64_t(1) << 30;
constexpr uint64_t kFlagObjectOpen = uint64_t(1) << 33;
// Timeline sets (data table 483): column 4 names a movement row the set's characters move by.
constexpr uint32_t kCharacterTimelineSetTable = 483;
constexpr uint32_t kTimelineSetMovementColumn = 4;
// Vertical-motion block reasons: kHoverBlockBit keeps a hovering character up; bit 2 (the held
// reason) is set by other callers.
// Timeline slot the slot requests drive.
constexpr int32_t kRequestTimelineSlot = 35;
// Stuck-detector bits switched on for a character in play: checks, leader follow, rescue.
constexpr uint32_t kStuckDetectorInPlay = (1u << 0) | (1u << 1) | (1u << 4);
// Navigation-agent flag (bit 21) mirrors an engaged or held object; the agent has no flag word
// yet, so the mirror waits for it.

uint32_t RowKey(const DataRow* row)
{
    uint32_t key = 0;
    return row != nullptr && row->GetKey(&key) ? key : 0;
}

void SetFlag(uint64_t& flags, uint64_t bit, bool on)
{
    flags = on ? (flags | bit) : (flags & ~bit);
}

// Columns of the character row (data table 26) and of the object row (data table 37).
struct DefinitionColumns {
    uint32_t modelId;
    uint32_t variant;
};
constexpr DefinitionColumns kCharacterRowColumns{3, 4};
constexpr DefinitionColumns kObjectRowColumns{2, 3};
constexpr uint32_t kStateSetColumn = 15;
constexpr uint32_t kPushRuleColumn = 49;
// Variant-row (data table 482) columns and bytes.
constexpr uint32_t kVariantMovementRow = 7;
constexpr uint32_t kVariantFootstepRow = 12;
constexpr uint32_t kVariantFootSetRow = 13;
constexpr uint32_t kVariantEffectScale = 21;
constexpr uint32_t kVariantNodeTargetByte = 180;
constexpr uint32_t kVariantVoiceColumn = 34;
constexpr uint32_t kVariantVoiceByte = 136;

}  // namespace character_rows

using namespace character_rows;

void CharacterComponent::OnEntityCreated(Entity& entity, const EntityCreateInfo& request, const OriginRows& rows)
{
    characterRow = rows.Get(kRowTable26);
    SetFlag(flags, kCharacterRowValid, characterRow != nullptr);
    objectRow = rows.Get(kRowTable37);
    SetFlag(flags, kObjectRowValid, objectRow != nullptr);

    variationId = static_cast<int32_t>(request.variationId);
    if (request.HasFlag(kCreateVariationFromLink)) {
        // The model row's variation count is not known until the model component has its row:
        // every linked variation is the first.
        variationId = kLinkedVariationBase;
    }
    createByte = request.nameIndex;
    spawnHeightOffset = request.spawnHeightOffset;

    SetFlag(flags, kCreationFlag, request.HasFlag(kCreateCharacterFlag18));
    if (request.HasFlag(kCreateCharacterFlagByState)) {
        weaponStance.flags |= WeaponStance::kDrawnAtCreation;
        if (IsCreationStateSet(request)) {
            flags |= kCreationFlag;
        }
    }
    SetFlag(flags, kNoSpawnHeightAdjust, request.HasFlag(kCreateNoSpawnHeightAdjust));
    if (request.voiceByte != kNoVoice) {
        voiceSlot = request.voiceByte;
    }
    (void)entity;
    ApplyTimelineSetMovementRow();
}

void CharacterComponent::ApplyTimelineSetMovementRow()
{
    // The timeline set the animation plays from (its file set's set A: the creation's override or
    // the variant's own) may carry the movement row; it then stands before the variant's.
    const AnimationComponent* bound = GetBoundAnimation();
    if (bound == nullptr || g_characterLoaderCache == nullptr) {
        return;
    }
    const CharacterFileSet* set = g_characterLoaderCache->Find(bound->GetKey(), true);
    const int32_t setRow = set != nullptr ? set->timelineSetRow[0] : 0;
    const DataRow* timelineSet = setRow > 0 ? FindTableRow(kCharacterTimelineSetTable, static_cast<uint32_t>(setRow)) : nullptr;
    const uint32_t movementRowId = RowWord(timelineSet, kTimelineSetMovementColumn);
    if (movementRowId != 0) {
        flags |= kFlagMovementRowFromTimelines;
        SetMovementRowOverride(movementRowId, 0);
    }
}

bool CharacterComponent::IsCreationStateSet(const EntityCreateInfo& request)
{
    if (g_keyedStateTable == nullptr) {
        return false;
    }
    // The state key names the placed object's layout id (0: the empty key); failing that, the
    // placed object itself.
    const KeyedStateKey byStateKey = request.layoutId != 0
                                         ? KeyedStateKey::Make(static_cast<int32_t>(request.layoutId),
                                                               EntityReference::kKindLayoutId, 0)
                                         : KeyedStateKey{};
    if (g_keyedStateTable->IsStateBitSet(byStateKey)) {
        return true;
    }
    EntityReference placed;
    EntityReference::FromPlacedObject(&placed, request.placedObjectHandle);
    return g_keyedStateTable->IsStateBitSet(KeyedStateKey::Make(placed.id, placed.kind, placed.handle));
}

void CharacterComponent::OnBeforeActivation(uint32_t)
{
    if (characterRow != nullptr) {
        ApplyCharacterRow();
    } else if (objectRow != nullptr) {
        ApplyObjectRow();
    }
    PlaceAtSpawnPath();
    if ((flags & kCreationFlag) != 0) {
        weaponStance.SetHoldDrawn(true, true);
    }
    const Entity* entity = GetEntity() != nullptr ? GetEntity() : selfEntity;
    const auto* status = entity != nullptr ? entity->Get<CharacterStatusComponent>() : nullptr;
    if (entity != nullptr && OriginKind(entity->GetOriginId()) == 1 && status != nullptr) {
        if (!status->IsLeaving()) {
            stuckDetector.flags |= kStuckDetectorInPlay;
        } else {
            stuckDetector.flags &= ~kStuckDetectorInPlay;
        }
    }
}

void CharacterComponent::ApplyCharacterRow()
{
    const DataRow* variant = FindCharacterVariantRow(RowWord(characterRow, kCharacterRowColumns.modelId),
                                                     RowWord(characterRow, kCharacterRowColumns.variant));
    ApplyVariantRow(variant);
    SetStateSetRow(RowWord(characterRow, kStateSetColumn));
    pendingStateSetRowId = 0;
    if (voiceSlot == kNoVoice && static_cast<int32_t>(RowWord(variant, kVariantVoiceColumn)) != -1) {
        voiceSlot = static_cast<uint8_t>(RowByte(variant, kVariantVoiceByte));
    }

    SetFlag(weaponStance.flags, WeaponStance::kSetByCharacterRow, RowByte(characterRow, 104) != 0);
    SetFlag(flags, kPushesSmallObjects, RowByte(characterRow, 195) != 0);
    SetFlag(flags, kSlopeTracked, RowByte(characterRow, 105) != 0);

    if (KeepsHoverHeight()) {
        verticalMotion.gravity.SetBlockBit(kHoverBlockBit, true);
        if (std::fabs(spawnHeightOffset) <= kRowsEpsilon) {
            RandomizeHoverHeight();
            Entity* entity = GetEntity() != nullptr ? GetEntity() : selfEntity;
            if ((flags & kNoSpawnHeightAdjust) == 0 && entity != nullptr) {
                WorldPosition position;
                entity->GetWorldPosition(&position);
                position.local.y += spawnHeightOffset;
                const float noRotation[3] = {0.0f, 0.0f, 0.0f};
                const SceneNode* node = entity->GetSceneNode();
                entity->SetWorldTransform(position, node != nullptr ? node->GetRotation() : noRotation, 0);
            }
        }
    }

    for (int32_t i = 0; i < 2; ++i) {
        TimelineSlotRequest& request = timelineSlotRequests[i];
        Entity* entity = GetEntity() != nullptr ? GetEntity() : selfEntity;
        if (entity != nullptr && animation != nullptr && timelinePlayer != nullptr &&
            timelinePlayer->FindSlot(kRequestTimelineSlot) != nullptr) {
            request.owner = entity;
            request.timelineHost = animation;
            request.timelinePlayer = timelinePlayer;
            request.motionId = i;
        }
    }
    SetPushClassForBattle(false);
}

void CharacterComponent::ApplyVariantRow(const DataRow* variant)
{
    ApplyInitialMovementRow(RowWord(variant, kVariantMovementRow));
    SetFootstepEffectRow(RowWord(variant, kVariantFootstepRow));
    AddFootContacts(RowWord(variant, kVariantFootSetRow), RowWord(variant, kVariantFootstepRow),
                    RowFloat(variant, kVariantEffectScale));
    BuildNodeValueTargets(RowByte(variant, kVariantNodeTargetByte));
    LoadVoiceBank(PickVariantName(variant));
}

void CharacterComponent::ApplyObjectRow()
{
    const DataRow* variant = FindCharacterVariantRow(RowWord(objectRow, kObjectRowColumns.modelId),
                                                     RowWord(objectRow, kObjectRowColumns.variant));
    ApplyVariantRow(variant);
    SetStateSetRow(1);
    pendingStateSetRowId = 0;
    if (voiceSlot == kNoVoice && static_cast<int32_t>(RowWord(variant, kVariantVoiceColumn)) != -1) {
        voiceSlot = static_cast<uint8_t>(RowByte(variant, kVariantVoiceByte));
    }
    if ((flags & kObjectRowValid) != 0) {
        // The AI combat component's engaged state sets flag bit 27 once it reports one.
        SetFlag(flags, CharacterComponent::kObjectEngaged, false);
        RefreshObjectPushClass();
        RefreshNavigationObjectFlag();
    }
}

void CharacterComponent::RefreshNavigationObjectFlag()
{
    if ((flags & kObjectRowValid) == 0 || navigationAgent == nullptr) {
        return;
    }
    const bool held = (flags & (kObjectEngaged | kObjectHeld)) != 0;
    navigationAgent->flags = held ? (navigationAgent->flags | NavigationAgentComponent::kObjectStateFlag)
                                  : (navigationAgent->flags & ~NavigationAgentComponent::kObjectStateFlag);
}

void CharacterComponent::SetMovementRowOverride(uint32_t rowId, uint32_t level)
{
    if (level >= 3) {
        return;
    }
    movementRowOverrides[level] = rowId;
    uint32_t effective = 0;
    for (int32_t i = 2; i >= 0 && effective == 0; --i) {
        effective = movementRowOverrides[i];
    }
    if (effective == RowKey(movementRow)) {
        return;
    }
    movementRow = FindTableRow(kMovementRowTable, effective);
    fallThreshold = RowFloat(movementRow, 14);
    facing.SetRow(movementRow);
    movement.row = movementRow;
    movementLock.row = movementRow;
    verticalMotion.row = movementRow;
    verticalMotion.gravity.row = movementRow;
    verticalMotion.baseGravity = RowFloat(movementRow, 32) * -20.0f;
    if (verticalMotion.gravityOverride == 0) {
        verticalMotion.gravityValue = verticalMotion.baseGravity;
    }
}

void CharacterComponent::ApplyInitialMovementRow(uint32_t rowId)
{
    if ((flags & kFlagMovementRowFromTimelines) == 0) {
        SetMovementRowOverride(rowId, 0);
    }
    ResetAirState();
    if (body != nullptr) {
        // The entity's main collision body when its attached objects made one; else the one held.
        CharacterProxy* proxy = attachedObjects != nullptr ? attachedObjects->GetProxy() : nullptr;
        body->BindCollisionBody(proxy != nullptr ? proxy : body->GetCollisionBody());
        RecordCollisionShapeBase();
    }
}

void CharacterComponent::SetFootstepEffectRow(uint32_t rowId)
{
    if (rowId == 0) {
        return;
    }
    footstepRowId = rowId;
    footstepRow = FindTableRow(kFootstepTable, rowId);
}

float CharacterComponent::RandomizeHoverHeight()
{
    const float draw = RandomUnit(*GetSharedRandomState()) + 1.0f;
    spawnHeightOffset = draw + 2.0f;
    return spawnHeightOffset;
}

void CharacterComponent::SetPushClassForBattle(bool inBattle)
{
    if (body == nullptr || characterRow == nullptr || (flags & kCharacterRowValid) == 0) {
        return;
    }
    const DataRow* rule = FindTableRow(kPushRuleTable, RowWord(characterRow, kPushRuleColumn));
    pushClassRowId = RowWord(rule, inBattle ? 2 : 1);
}

void CharacterComponent::RefreshObjectPushClass()
{
    if ((flags & kObjectRowValid) == 0) {
        return;
    }
    const bool open = (flags & (CharacterComponent::kObjectEngaged | CharacterComponent::kObjectHeld)) == 0;
    pushClassRowId = open ? 1 : 2;
    SetFlag(flags, kFlagObjectOpen, open);
}
