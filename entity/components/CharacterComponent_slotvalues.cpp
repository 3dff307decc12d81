// The character's slot-value listener: modifier values added to and removed from its set.
#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterRoles.h"
#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "data/tables/DataTableManager.h"
#include "entity/components/ModelParameterRows.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/ModelComponent.h"
#include "gameplay/BattleParameters.h"
#include "entity/components/InteractiveParts.h"
#include "world/PlacedObjectRegistry.h"

namespace character_slot_values {

enum ValueKind : uint32_t {
    kValueCount14 = 14,
    kValue16 = 16,
    kValueTag = 26,
    kValue39 = 39,
    kValue40 = 40,
    kValuePoseProfile = 43,
    kValueFlag20 = 46,
    kValueRescue = 52,
    kValueSpeedProfile = 65,
};
constexpr uint64_t kFlagModifier46 = uint64_t(1) << 20;
// A slot's state row (data table 196): bytes naming the first or second linked model entity as
// the one its look changes.
constexpr uint32_t kLinkedFirstByte = 37;
constexpr uint32_t kLinkedSecondByte = 38;
constexpr uint32_t kParameterRowTable = 321;
constexpr uint32_t kParameterNameAt = 4;
// Stuck detector: bit 4 enables rescues, bit 8 switches the detector off, bit 6 asks for one.
constexpr uint32_t kStuckRescueEnabled = 1u << 4;
constexpr uint32_t kStuckRescueRequest = 1u << 6;
// The player's speed limit slot that a speed profile sets.
constexpr uint32_t kPlayerSpeedLimitSlot = 1;

// Placed objects whose main part gives the character a pose profile or a speed profile.
constexpr uint32_t kPoseProfilePart = 151;
constexpr uint32_t kSpeedProfilePart = 188;

}  // namespace character_slot_values

using namespace character_slot_values;

bool CharacterComponent::SetSlotValue(uint32_t slot, int32_t value, float blend)
{
    if (battleParameters == nullptr || slot >= kSlotValueCount) {
        return false;
    }
    slotValues[slot] = value;
    battleParameters->OnSlotValueChanged(entityId, slot, value);
    const uint32_t parameterRowId = battleParameters->GetSlotParameterRowId(slot);
    if (parameterRowId == 0) {
        return true;
    }
    // The row lands on the character, or on the linked model entity its state row names.
    uint32_t targetId = entityId;
    const DataRow* stateRow = battleParameters->GetSlotStateRow(slot);
    const uint8_t* state = stateRow != nullptr ? static_cast<const uint8_t*>(stateRow->GetData()) : nullptr;
    if (state != nullptr && (state[kLinkedFirstByte] != 0 || state[kLinkedSecondByte] != 0)) {
        const Entity* self = GetEntity() != nullptr ? GetEntity() : selfEntity;
        const ModelComponent* model = self != nullptr ? self->Get<ModelComponent>() : nullptr;
        targetId = model != nullptr ? model->GetChildEntityId(state[kLinkedFirstByte] != 0 ? 0 : 1) : 0;
        if (targetId == 0 || g_entityManager == nullptr || g_entityManager->FindEntity(targetId) == nullptr) {
            return true;
        }
    }
    DataTableManager* tables = DataTableManager::Get();
    const DataTable* table = tables != nullptr ? tables->FindTable(kParameterRowTable) : nullptr;
    const DataRow* row = table != nullptr && table->IsUsable() ? table->FindRow(parameterRowId) : nullptr;
    if (row == nullptr) {
        return true;
    }
    ClearSlotParameterFades(row->GetText(kParameterNameAt, *table));
    const bool timed = blend > 0.0f;
    ApplyModelParameterRow(targetId, *row, *table, timed ? blend : 0.0f, timed ? &parameterFades : nullptr);
    return true;
}

void CharacterComponent::ClearSlotParameterFades(const char* name)
{
    parameterFades.EndMatching(name, kSlotParameterFadeKinds);
}

void CharacterComponent::PublishBattleParameters(BattleParameters* parameters)
{
    battleParameters = parameters;
    for (uint32_t slot = 0; parameters != nullptr && slot < BattleParameters::kSlotCount && slot < kSlotValueCount; ++slot) {
        SetSlotValue(slot, parameters->slotValues[slot], 0.0f);
    }
}

bool CharacterComponent::HasTag(uint32_t tag) const
{
    for (uint32_t i = 0; i < kMaxTags; ++i) {
        if ((tagMask & (uint64_t(1) << i)) != 0 && tags[i] == tag) {
            return true;
        }
    }
    return false;
}

void CharacterComponent::AddTag(uint32_t tag)
{
    if (HasTag(tag)) {
        return;
    }
    for (uint32_t i = 0; i < kMaxTags; ++i) {
        if ((tagMask & (uint64_t(1) << i)) == 0) {
            tagMask |= uint64_t(1) << i;
            tags[i] = tag;
            return;
        }
    }
}

void CharacterComponent::RemoveTag(uint32_t tag)
{
    for (uint32_t i = 0; i < kMaxTags; ++i) {
        if ((tagMask & (uint64_t(1) << i)) != 0 && tags[i] == tag) {
            tagMask &= ~(uint64_t(1) << i);
            tags[i] = 0;
        }
    }
}

void CharacterComponent::OnValueAdded(uint32_t kind, uint32_t value)
{
    switch (kind) {
    case kValueCount14:
        ++modifierCount14;
        modifierValue14 = value;
        break;
    case kValue16: modifierValue16 = value; break;
    case kValueTag: AddTag(value); break;
    case kValue39: modifierValue39 = value; break;
    case kValue40: modifierValue40 = value; break;
    case kValueFlag20: flags = value != 0 ? (flags | kFlagModifier46) : (flags & ~kFlagModifier46); break;
    case kValueRescue:
        if ((stuckDetector.flags & kStuckRescueEnabled) != 0 && (stuckDetector.flags & StuckDetector::kOff) == 0) {
            stuckDetector.flags |= kStuckRescueRequest;
        }
        break;
    case kValuePoseProfile:
        if (const PlacedObjectPart* part = FindInteractivePart(value, kPoseProfilePart)) {
            PushPoseProfile(part->partId, value, part->partFlag != 0 ? part->partSecondValue : -1);
        }
        break;
    case kValueSpeedProfile:
        if (const PlacedObjectPart* part = FindInteractivePart(value, kSpeedProfilePart)) {
            SetPlayerSpeedLimitProfile(part->partId);
        }
        break;
    default: break;
    }
}

void CharacterComponent::OnValueRemoved(uint32_t kind, uint32_t value)
{
    switch (kind) {
    case kValueCount14:
        if (modifierCount14 > 0) {
            --modifierCount14;
        }
        if (value == modifierValue14) {
            modifierValue14 = 0;
        }
        break;
    case kValue16: modifierValue16 = 0; break;
    case kValueTag: RemoveTag(value); break;
    case kValue39: modifierValue39 = 0; break;
    case kValue40: modifierValue40 = 0; break;
    case kValueFlag20: flags &= ~kFlagModifier46; break;
    case kValuePoseProfile: RemovePoseProfile(value); break;
    case kValueSpeedProfile:
        if (IsControlledCharacterId(entityId)) {
            movement.speedLimits[kPlayerSpeedLimitSlot] = 0.0f;
        }
        break;
    default: break;
    }
}
