// The character's slot-value listener: modifier values added to and removed from its set.
#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterRoles.h"
#include "gameplay/BattleParameters.h"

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
// Stuck detector: bit 4 enables rescues, bit 8 switches the detector off, bit 6 asks for one.
constexpr uint32_t kStuckRescueEnabled = 1u << 4;
constexpr uint32_t kStuckRescueRequest = 1u << 6;
// The player's speed limit slot that a speed profile sets.
constexpr uint32_t kPlayerSpeedLimitSlot = 1;

}  // namespace character_slot_values

using namespace character_slot_values;

bool CharacterComponent::SetSlotValue(uint32_t slot, int32_t value, float blend)
{
    (void)blend;
    if (battleParameters == nullptr || slot >= kSlotValueCount) {
        return false;
    }
    slotValues[slot] = value;
    return true;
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
    default:
        // Pose profiles (43) and speed profiles (65) come from placed objects, which the
        // character cannot look up yet.
        break;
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
    case kValueSpeedProfile:
        if (IsControlledCharacterId(entityId)) {
            movement.speedLimits[kPlayerSpeedLimitSlot] = 0.0f;
        }
        break;
    default: break;
    }
}
