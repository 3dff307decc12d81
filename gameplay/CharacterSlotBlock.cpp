#include "gameplay/CharacterSlotBlock.h"

#include "game/services/TargetPoint.h"
#include "platform/core/RefCountedObject.h"
#include "platform/scene/WorldPosition.h"

namespace {

constexpr uint32_t kLookMaskBits = 0x1FF;
constexpr uint32_t kLookAnyLayerBits = (1u << 7) | (1u << 8);
constexpr float kNoLookBlend = -1.0f;
constexpr uint32_t kTopSlot = CharacterSlotBlock::kSlotCount - 1;
constexpr uint8_t kPrimaryLookMode = 1;
constexpr uint8_t kMaskedLookMode = 2;

// The absolute point of a target that holds one.
bool TargetPointAt(const TargetPoint* target, Vector3* out)
{
    WorldPosition position;
    if (target == nullptr || target->GetKind() == TargetPoint::kNone || !target->GetWorldPosition(&position)) {
        return false;
    }
    *out = position.GetAbsolutePosition();
    return true;
}

}  // namespace

void CharacterSlotBlock::AssignSlot(uint32_t slot, TargetPoint* point)
{
    if (slot < kSlotCount) {
        AssignCounted(slots[slot].first, point);
        AssignCounted(slots[slot].second, point);
    }
}

void CharacterSlotBlock::ClearSlot(uint32_t slot, uint32_t which)
{
    if (slot >= kSlotCount || which > 2) {
        return;
    }
    if (which != 1) {
        AssignCounted<TargetPoint>(slots[slot].first, nullptr);
    }
    if (which != 0) {
        AssignCounted<TargetPoint>(slots[slot].second, nullptr);
    }
    if (which == 2) {
        slots[slot].keep = 0;
    }
}

void CharacterSlotBlock::ReleaseSlots()
{
    for (uint32_t i = kSlotCount; i-- > 0;) {
        AssignCounted<TargetPoint>(slots[i].second, nullptr);
        AssignCounted<TargetPoint>(slots[i].first, nullptr);
    }
}

bool CharacterSlotBlock::IsActive(const CharacterSlot& slot, bool targetB) const
{
    const TargetPoint* target = targetB ? slot.second : slot.first;
    return target != nullptr && (slot.keep != 0 || target->IsUsable());
}

bool CharacterSlotBlock::IsSlotActive(uint32_t slot) const
{
    return IsActive(slots[slot], false) || IsActive(slots[slot], true);
}

uint32_t CharacterSlotBlock::GetTopActiveSlot() const
{
    for (uint32_t i = kSlotCount; i-- > 0;) {
        if (IsSlotActive(i)) {
            return i;
        }
    }
    return 0;
}

TargetPoint* CharacterSlotBlock::GetTarget(uint32_t slot, bool targetB) const
{
    // Slot 15 may take one of the two targets and let the other come from below.
    if (IsSlotActive(kTopSlot) && !IsActive(slots[kTopSlot], targetB)) {
        for (uint32_t i = kTopSlot; i-- > 0;) {
            if (IsActive(slots[i], targetB)) {
                return targetB ? slots[i].second : slots[i].first;
            }
        }
        return nullptr;
    }
    if (slot >= kSlotCount) {
        return nullptr;
    }
    return targetB ? slots[slot].second : slots[slot].first;
}

void CharacterSlotBlock::PublishTargets(bool reset, bool primaryLook)
{
    if (lookAtInput == nullptr || linkedEntity == nullptr) {
        return;
    }
    LookAtInput& input = *lookAtInput;
    const uint32_t top = GetTopActiveSlot();
    input.mode = primaryLook ? kPrimaryLookMode : (((modeMask >> top) & 1) != 0 ? kMaskedLookMode : 0);
    input.hasTargetA = TargetPointAt(GetTargetA(top), &input.targetA) ? 1 : 0;
    input.hasTargetB = TargetPointAt(GetTargetB(top), &input.targetB) ? 1 : 0;
    input.reset = reset ? 1 : 0;
}

void CharacterSlotBlock::PublishTargetPoint()
{
    if (lookPointInput == nullptr) {
        return;
    }
    lookPointInput->valid = TargetPointAt(GetTargetA(GetTopActiveSlot()), &lookPointInput->point) ? 1 : 0;
}

void CharacterSlotBlock::SetMaskLayer(uint32_t mask, uint32_t layer, float blendTime, uint32_t option)
{
    if (lookAtInput == nullptr || layer >= kLayerCount) {
        return;
    }
    layers[layer].mask = mask;
    layers[layer].blendTime = blendTime;
    layers[layer].option = option;

    uint32_t combined = kLookMaskBits;
    uint32_t anyLayer = 0;
    for (const CharacterMaskLayer& each : layers) {
        combined &= each.mask;
        anyLayer |= each.mask & kLookAnyLayerBits;
    }
    combined = (combined & ~kLookAnyLayerBits) | anyLayer;

    float blend = kNoLookBlend;
    bool found = false;
    for (const CharacterMaskLayer& each : layers) {
        if (each.option != 0) {
            blend = each.blendTime;
            found = true;
            break;
        }
    }
    for (uint32_t i = kLayerCount; !found && i-- > 0;) {
        if (layers[i].blendTime >= kNoLookBlend) {
            blend = layers[i].blendTime;
            found = true;
        }
    }
    lookAtInput->mask = combined;
    lookAtInput->blendTime = blend;
    lookAtInput->maskChanged = 1;
}
