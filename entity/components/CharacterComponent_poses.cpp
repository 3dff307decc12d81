// Pose requests, pose profiles and the reason masks and counters of a character's collision,
// hit volumes and AI attention: each requester sets and clears only its own reason, and the
// character switches the thing when the combination changes.
#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterRoles.h"
#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/OriginRows.h"
#include "physics/AttachedCollisionObject.h"
#include "story/CharacterTimelinePlayer.h"

namespace character_poses {

constexpr uint32_t kPoseRequestTable = 819;
constexpr uint32_t kPoseProfileTable = 497;
constexpr uint32_t kSpeedLimitTable = 826;
constexpr uint32_t kPoseBitColumn = 1;
constexpr uint32_t kProfilePoseRowColumn = 7;
constexpr uint32_t kProfileSpeedRowColumn = 8;
constexpr uint32_t kProfileOrderColumn = 9;
constexpr uint32_t kSpeedLimitColumn = 1;
constexpr uint32_t kMaxPoseReason = 3;
constexpr uint32_t kPlayerPoseRow = 1;
constexpr uint32_t kProfileReason = 1;
constexpr uint32_t kPlayerPoseHoldBit = 1u << 0;
// Entity flag: the entity is only carried along; it takes no pose requests.
constexpr uint32_t kPoseCarriedOnlyEntityFlag = 0x200;
// Speed-limit slots of the movement parameters: the pose profile's, and the player's own.
constexpr uint32_t kProfileSpeedLimitSlot = 0;
constexpr uint32_t kPlayerProfileSpeedSlot = 1;
constexpr uint32_t kMaxCollisionReason = 5;
constexpr uint32_t kMaxExclusionReason = 4;
// Attached-object kinds and how many of each the switches reach.
constexpr int32_t kAttachmentVolumeKindA = 43;
constexpr int32_t kAttachmentVolumeKindB = 44;
constexpr uint32_t kMaxAttachmentVolumes = 96;
constexpr int32_t kKind11Volume = 11;
constexpr uint32_t kMaxKind11Volumes = 16;
constexpr uint32_t kMaxKind43Volumes = 100;
constexpr int32_t kBodyShapeVolume = 25;
constexpr uint32_t kMaxBodyShapeVolumes = 8;
constexpr int32_t kHitShapeKind = 19;
constexpr uint32_t kHitShapeLayer = 3;
constexpr uint32_t kLinkedVolumeLayer = 4;
constexpr uint32_t kCollisionLayer = 0;
constexpr uint32_t kTriggerArmed = AttachedCollisionObject::kPushesWhileDisabled;

// Row `id` of a table whose row 0 is a real row (FindTableRow treats id 0 as none).
const DataRow* FindRowWithZero(uint32_t tableId, uint32_t id)
{
    const DataTable* table = FindUsableTable(tableId);
    return table != nullptr ? table->FindRow(id) : nullptr;
}

template <class F>
void ForEachAttached(AttachedObjectComponent* objects, int32_t kindA, int32_t kindB, uint32_t max, F f)
{
    if (objects == nullptr) {
        return;
    }
    AttachedCollisionObject* found[kMaxKind43Volumes] = {};
    const uint32_t count = kindB < 0 ? objects->CollectObjectsByKind(kindA, found, max)
                                     : objects->CollectObjectsByKinds(kindA, kindB, found, max);
    for (uint32_t i = 0; i < count && i < max; ++i) {
        if (found[i] != nullptr) {
            f(*found[i]);
        }
    }
}

// Every volume linked in the group.
template <class F>
void ForEachGroupVolume(HitVolumeGroup& group, F f)
{
    if (group.head.next == nullptr) {
        return;
    }
    for (HitVolumeListNode* node = group.head.next; node != &group.head; node = node->next) {
        if (AttachedCollisionObject* volume = reinterpret_cast<HitVolumeLink*>(node)->volume) {
            f(*volume);
        }
    }
}

}  // namespace character_poses

using namespace character_poses;

bool CharacterComponent::SetPoseRequest(uint32_t row, bool on, uint32_t reason, bool immediate)
{
    if (row >= kPoseRequestRows || reason > kMaxPoseReason) {
        return false;
    }
    const Entity* entity = GetEntity() != nullptr ? GetEntity() : selfEntity;
    if (entity != nullptr && entity->HasFlag(kPoseCarriedOnlyEntityFlag)) {
        return true;
    }
    poseRequestReasons[row] = on ? (poseRequestReasons[row] | (1u << reason)) : (poseRequestReasons[row] & ~(1u << reason));
    if (IsControlledCharacterId(entityId)) {
        uint32_t& hold = g_playerController->poseHoldReasons;
        hold = poseRequestReasons[kPlayerPoseRow] != 0 ? (hold | kPlayerPoseHoldBit) : (hold & ~kPlayerPoseHoldBit);
    }
    const DataRow* poseRow = FindRowWithZero(kPoseRequestTable, row);
    if (timelinePlayer == nullptr || poseRow == nullptr) {
        return true;
    }
    const uint32_t poseBit = RowWord(poseRow, kPoseBitColumn);
    bool requested = on;
    for (uint32_t other = 0; other < kPoseRequestRows && !requested; ++other) {
        const DataRow* otherRow = FindRowWithZero(kPoseRequestTable, other);
        requested = otherRow != nullptr && RowWord(otherRow, kPoseBitColumn) == poseBit && poseRequestReasons[other] != 0;
    }
    (void)immediate;  // the player blends every pose change alike so far
    timelinePlayer->SetPoseRequest(poseBit, requested);
    return true;
}

bool CharacterComponent::PushPoseProfile(uint32_t rowId, uint32_t key, int32_t order)
{
    for (uint32_t i = 0; i < poseProfileCount; ++i) {
        if (poseProfiles[i].key == key) {
            return false;
        }
    }
    const DataRow* row = FindTableRow(kPoseProfileTable, rowId);
    if (row == nullptr || poseProfileCount >= kMaxPoseProfiles) {
        return false;
    }
    if (order < 0) {
        order = static_cast<int32_t>(RowWord(row, kProfileOrderColumn));
    }
    for (uint32_t at = 0; at < poseProfileCount; ++at) {
        if (poseProfiles[at].order >= 0 && poseProfiles[at].order < order) {
            for (uint32_t i = poseProfileCount; i > at; --i) {
                poseProfiles[i] = poseProfiles[i - 1];
            }
            poseProfiles[at] = PoseProfileEntry{rowId, key, order};
            ++poseProfileCount;
            return true;
        }
    }
    const uint32_t previous = poseProfileCount > 0 ? poseProfiles[poseProfileCount - 1].rowId : 0;
    poseProfiles[poseProfileCount++] = PoseProfileEntry{rowId, key, order};
    SwitchPoseProfile(previous, rowId);
    return true;
}

void CharacterComponent::RemovePoseProfile(uint32_t key)
{
    for (uint32_t at = 0; at < poseProfileCount; ++at) {
        if (poseProfiles[at].key != key) {
            continue;
        }
        const bool wasActive = at + 1 == poseProfileCount;
        const uint32_t removedRow = poseProfiles[at].rowId;
        for (uint32_t i = at; i + 1 < poseProfileCount; ++i) {
            poseProfiles[i] = poseProfiles[i + 1];
        }
        --poseProfileCount;
        if (wasActive) {
            SwitchPoseProfile(removedRow, poseProfileCount > 0 ? poseProfiles[poseProfileCount - 1].rowId : 0);
        }
        return;
    }
}

void CharacterComponent::SwitchPoseProfile(uint32_t fromRowId, uint32_t toRowId)
{
    const DataRow* to = FindTableRow(kPoseProfileTable, toRowId);
    if (g_partySystem == nullptr || !g_partySystem->IsAlly(entityId)) {
        const uint32_t released = RowWord(FindTableRow(kPoseProfileTable, fromRowId), kProfilePoseRowColumn);
        if (released != 0) {
            SetPoseRequest(released, false, kProfileReason, false);
        }
        const uint32_t requested = RowWord(to, kProfilePoseRowColumn);
        if (requested != 0) {
            SetPoseRequest(requested, true, kProfileReason, false);
        }
    }
    if (IsControlledCharacterId(entityId)) {
        const DataRow* limit = FindTableRow(kSpeedLimitTable, RowWord(to, kProfileSpeedRowColumn));
        movement.speedLimits[kProfileSpeedLimitSlot] = RowFloat(limit, kSpeedLimitColumn);
    }
}

void CharacterComponent::SetPlayerSpeedLimitProfile(uint32_t rowId)
{
    const DataRow* row = FindTableRow(kSpeedLimitTable, rowId);
    if (row != nullptr && IsControlledCharacterId(entityId)) {
        movement.speedLimits[kPlayerProfileSpeedSlot] = RowFloat(row, kSpeedLimitColumn);
    }
}

void CharacterComponent::SetCollisionDisableReason(bool on, uint32_t reason)
{
    if (reason > kMaxCollisionReason) {
        return;
    }
    const bool wasSet = collisionDisableReasons != 0;
    collisionDisableReasons = on ? (collisionDisableReasons | (1u << reason)) : (collisionDisableReasons & ~(1u << reason));
    const bool isSet = collisionDisableReasons != 0;
    if (isSet != wasSet && body != nullptr) {
        body->AdjustCollisionDisable(isSet);
    }
}

void CharacterComponent::SetExclusionReason(bool allow, uint32_t reason)
{
    if (reason <= kMaxExclusionReason) {
        exclusionReasons = allow ? (exclusionReasons & ~(1u << reason)) : (exclusionReasons | (1u << reason));
    }
}

void CharacterComponent::AdjustFullCollisionDisable(bool on)
{
    if (body == nullptr) {
        return;
    }
    if (on) {
        ++body->fullDisableCount;
    } else if (body->fullDisableCount > 0) {
        --body->fullDisableCount;
    }
    body->AdjustHitVolumeDisable(on);
    body->AdjustCollisionDisable(on);
}

void CharacterComponent::AdjustAttachmentCollisionDisable(bool on)
{
    if (body == nullptr) {
        return;
    }
    if (on) {
        ++body->attachmentCollisionDisableCount;
    } else if (body->attachmentCollisionDisableCount > 0) {
        --body->attachmentCollisionDisableCount;
    }
    const bool enabled = body->attachmentCollisionDisableCount < 1;
    ForEachAttached(attachedObjects, kAttachmentVolumeKindA, kAttachmentVolumeKindB, kMaxAttachmentVolumes,
                    [enabled](AttachedCollisionObject& object) { object.SetLayerEnabled(kCollisionLayer, enabled); });
}

void CharacterComponent::DisableAttachedKind11Collision()
{
    if (body == nullptr) {
        return;
    }
    const bool enabled = ++body->kindElevenDisableCount <= 0;
    ForEachAttached(attachedObjects, kKind11Volume, -1, kMaxKind11Volumes,
                    [enabled](AttachedCollisionObject& object) { object.SetLayerEnabled(kCollisionLayer, enabled); });
}

void CharacterComponent::SetHitVolumesActive(bool active)
{
    for (uint64_t g = 0; g < hitVolumeGroupCount; ++g) {
        HitVolumeGroup& group = hitVolumeGroups[g];
        group.inactive = active ? 0 : 1;
        const bool trigger = group.triggerForm != 0;
        ForEachGroupVolume(group, [active, trigger](AttachedCollisionObject& shape) {
            if (shape.GetVolumeKind() != kHitShapeKind) {
                return;
            }
            if (active && !trigger) {
                shape.SetLayerEnabled(kHitShapeLayer, true);
            } else if (!active) {
                shape.SetLayerEnabled(kHitShapeLayer, false);
            }
            if (trigger) {
                const uint32_t activation = shape.GetActivationFlags();
                shape.SetActivationFlags(active ? (activation | kTriggerArmed) : (activation & ~kTriggerArmed));
                shape.UpdateActivation();
            }
        });
    }
}

void CharacterComponent::SetLinkedVolumeMode(bool on)
{
    auto apply = [on](const HitVolumeLink* links, uint64_t count) {
        for (uint64_t i = 0; i < count; ++i) {
            AttachedCollisionObject* volume = links[i].volume;
            if (volume == nullptr) {
                continue;
            }
            if (volume->GetVolumeKind() == 1) {
                volume->SetLayerEnabled(kLinkedVolumeLayer, !on);
            } else if (volume->GetVolumeKind() == 2) {
                volume->SetLayerEnabled(kLinkedVolumeLayer, on);
            }
        }
    };
    apply(hitVolumeLinksA, hitVolumeLinkCountA);
    apply(hitVolumeLinksB, hitVolumeLinkCountB);
}

void CharacterComponent::EnableAttachedKind43Collision()
{
    ForEachAttached(attachedObjects, kAttachmentVolumeKindA, -1, kMaxKind43Volumes,
                    [](AttachedCollisionObject& object) { object.SetLayerEnabled(kCollisionLayer, true); });
}

void CharacterComponent::SetAttachedShapeFlag(uint32_t layer, bool enabled)
{
    if (layer >= CollisionBody::kLayerCount) {
        return;
    }
    ForEachAttached(attachedObjects, kBodyShapeVolume, -1, kMaxBodyShapeVolumes,
                    [layer, enabled](AttachedCollisionObject& object) { object.SetLayerEnabled(layer, enabled); });
}
