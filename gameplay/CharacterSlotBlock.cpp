#include "gameplay/CharacterSlotBlock.h"

#include "game/services/TargetPoint.h"
#include "platform/scene/WorldPosition.h"

namespace {

constexpr uint32_t kLookMaskBits = 0x1FF;
constexpr uint32_t kLookAnyLayerBits = (1u << 7) | (1u << 8);
constexpr float kNoLookBlend = -1.0f;
constexpr uint32_t kTopSlot = CharacterSlotBlock::kSlotCount - 1;
constexpr uint8_t kPrimaryLookMode = 1;
constexpr uint8_t kMaskedLookMode = 2;

void HoldTarget(TargetPoint*& held, TargetPoint* point)
{
    if (point != nullptr) {
        point->AddRef();
    }
    TargetPoint* old = held;
    held = point;
    if (old != nullptr) {
        old->Release();
    }
}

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
        HoldTarget(slots[slot].first, point);
        HoldTarget(slots[slot].second, point);
    }
}

void CharacterSlotBlock::ClearSlot(uint32_t slot, uint32_t which)
{
    if (slot >= kSlotCount || which > 2) {
        return;
    }
    if (which != 1) {
        HoldTarget(slots[slot].first, nullptr);
    }
    if (which != 0) {
        HoldTarget(slots[slot].second, nullptr);
    }
    if (which == 2) {
        slots[slot].keep = 0;
    }
}

void CharacterSlotBlock::ReleaseSlots()
{
    for (uint32_t i = kSlotCount; i-- > 0;) {
        HoldTarget(slots[i].second, nullptr);
        HoldTarget(slots[i].first, nullptr);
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

TargetPoint* CharacterSlotBlock::GetTargetA(uint32_t slot) const
{
    if (IsSlotActive(kTopSlot) && !IsActive(slots[kTopSlot], false)) {
        for (uint32_t i = kTopSlot; i-- > 0;) {
            if (IsActive(slots[i], false)) {
                return slots[i].first;
            }
        }
        return nullptr;
    }
    return slot < kSlotCount ? slots[slot].first : nullptr;
}

TargetPoint* CharacterSlotBlock::GetTargetB(uint32_t slot) const
{
    if (IsSlotActive(kTopSlot) && !IsActive(slots[kTopSlot], true)) {
        for (uint32_t i = kTopSlot; i-- > 0;) {
            if (IsActive(slots[i], true)) {
                return slots[i].second;
            }
        }
        return nullptr;
    }
    return slot < kSlotCount ? slots[slot].second : nullptr;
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
