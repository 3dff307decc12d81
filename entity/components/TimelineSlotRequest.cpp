#include "entity/components/TimelineSlotRequest.h"

#include <cmath>
#include <cstring>

#include "entity/character/CharacterCombatComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/LocatorComponent.h"
#include "game/services/TargetPoint.h"
#include "story/CharacterTimelinePlayer.h"

namespace {

// The request's words in the slot's play request.
constexpr uint32_t kWordMotion = 0;
constexpr uint32_t kWordValue = 1;
constexpr uint32_t kWordPoint = 2;  // three floats
constexpr uint32_t kWordPlacement = 5;  // eight words
constexpr uint32_t kWordKind = 13;
constexpr uint32_t kWordOption = 14;
constexpr uint32_t kPlayKind = 4;
constexpr uint32_t kPlayOption = 256;
constexpr uint32_t kMaskPlaying = 65;
constexpr uint32_t kMaskStopped = 511;
constexpr uint32_t kMaskOwnerBits = (1u << 7) | (1u << 8);
constexpr uint32_t kOwnerMaskFlag = 0x100;
constexpr int32_t kLocatorAhead[2] = {1230, 1231};
constexpr float kAheadDistance = 10.0f;

uint32_t FloatWord(float value)
{
    uint32_t word = 0;
    static_assert(sizeof(word) == sizeof(value));
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

void WritePointAndValue(TimelineSlotPlayRequest& request, uint32_t value, const Vector3& point)
{
    request.words[kWordValue] = value;
    request.words[kWordPoint] = FloatWord(point.x);
    request.words[kWordPoint + 1] = FloatWord(point.y);
    request.words[kWordPoint + 2] = FloatWord(point.z);
}

}  // namespace

void TimelineSlotRequest::Request(uint32_t mode, float blend, uint32_t requestValue, const Vector3* point,
                                  const uint32_t* placementWords)
{
    if (motionId == kFree) {
        return;
    }
    targetMode = mode;
    blendTime = blend;
    value = requestValue;
    offset = point != nullptr ? *point : Vector3{};
    for (uint32_t i = 0; i < kPlacementWords; ++i) {
        placement[i] = placementWords != nullptr ? placementWords[i] : 0;
    }
    flags = (flags | kStartPending) & ~(kStopPending | kStopOption);
    if (mode == 0) {
        flags |= kFirstTargetPending;
    }
    ApplyPending();
}

void TimelineSlotRequest::ApplyPending()
{
    const float blend = blendTime > 0.0f ? blendTime : 0.0f;
    if ((flags & kStartPending) != 0) {
        if (timelinePlayer != nullptr) {
            TimelineSlotPlayRequest play;
            play.Reset(kSlotId);
            play.words[kWordMotion] = static_cast<uint32_t>(motionId);
            for (uint32_t i = 0; i < kPlacementWords; ++i) {
                play.words[kWordPlacement + i] = placement[i];
            }
            play.words[kWordKind] = kPlayKind;
            play.words[kWordOption] = kPlayOption;
            WritePointAndValue(play, value, offset);
            timelinePlayer->PlayOnSlot(kSlotId, play, blend);
            UpdateTarget();
            SetSlotMask(true);
        }
        flags &= ~kStartPending;
        return;
    }
    if ((flags & kStopPending) != 0) {
        if (timelinePlayer != nullptr && IsPlaying()) {
            TimelineSlotMessage stop;
            stop.blendTime = blend;
            stop.option = (flags & kStopOption) != 0 ? 1 : 0;
            timelinePlayer->SendToSlots(kSlotId, stop);
            SetSlotMask(false);
        }
        flags &= ~(kStopPending | kStopOption);
    }
}

bool TimelineSlotRequest::IsPlaying() const
{
    if (motionId == kFree || timelinePlayer == nullptr) {
        return false;
    }
    const TimelineSlot* slot = timelinePlayer->FindSlot(kSlotId);
    return slot != nullptr && slot->active && slot->request.words[kWordMotion] == static_cast<uint32_t>(motionId);
}

void TimelineSlotRequest::UpdateTarget()
{
    TimelineSlot* slot = timelinePlayer != nullptr ? timelinePlayer->FindSlot(kSlotId) : nullptr;
    if (slot == nullptr || owner == nullptr) {
        return;
    }
    WorldPosition point;
    Vector3 ahead;
    bool found = false;
    if (targetMode <= 1) {
        const CharacterComponent* character = owner->GetCharacterComponent();
        const TargetPoint* target =
            character != nullptr && character->attachment != nullptr ? character->attachment->GetTarget(true) : nullptr;
        found = target != nullptr && target->GetKind() != TargetPoint::kNone && target->GetWorldPosition(&point);
    } else if (targetMode <= 3) {
        auto* locators = owner->Get<LocatorComponent>();
        const CharacterComponent* character = owner->GetCharacterComponent();
        if (locators != nullptr && character != nullptr &&
            locators->GetLocatorWorldPosition(kLocatorAhead[targetMode - 2], &point)) {
            const Vector3 forward = character->GetFacingDirection();
            const float length = std::sqrt(forward.x * forward.x + forward.z * forward.z);
            if (length > 0.0f) {
                ahead = Vector3{forward.x / length * kAheadDistance, 0.0f, forward.z / length * kAheadDistance};
            }
            found = true;
        }
    }
    if (!found) {
        return;
    }
    const Vector3 absolute = point.GetAbsolutePosition();
    offset = Vector3{absolute.x + ahead.x, absolute.y, absolute.z + ahead.z};
    WritePointAndValue(slot->request, slot->request.words[kWordValue], offset);
}

void TimelineSlotRequest::SetSlotMask(bool playing)
{
    CharacterComponent* character = owner != nullptr ? owner->GetCharacterComponent() : nullptr;
    if (character == nullptr) {
        return;
    }
    CharacterSlotBlock& block = character->slots;
    uint32_t mask = playing ? kMaskPlaying : kMaskStopped;
    const bool ownerBits = block.linkedEntity != nullptr && block.linkedEntity->HasFlag(kOwnerMaskFlag);
    mask = ownerBits ? (mask | kMaskOwnerBits) : (mask & ~kMaskOwnerBits);
    block.SetMaskLayer(mask, 0, blendTime >= 0.0f ? blendTime : -1.0f, 0);
}

void TimelineSlotRequest::Update()
{
    if (motionId == kFree) {
        return;
    }
    ApplyPending();
    if (!IsPlaying()) {
        return;
    }
    if ((targetMode == 0 && (flags & kFirstTargetPending) != 0) || targetMode == 1 || targetMode == 2) {
        UpdateTarget();
        flags &= ~kFirstTargetPending;
    }
    if (TimelineSlot* slot = timelinePlayer->FindSlot(kSlotId)) {
        WritePointAndValue(slot->request, value, offset);
    }
}
