#include "entity/components/CharacterComponent.h"
#include "physics/AttachedCollisionObject.h"

namespace {

// Volume kinds that push other characters away.
constexpr int32_t kPushingVolumeKind = 1;
constexpr int32_t kPushingGroupVolumeKind = 20;

bool IsPushingVolume(const AttachedCollisionObject* volume)
{
    return volume != nullptr &&
           (volume->GetVolumeKind() == kPushingVolumeKind || volume->GetVolumeKind() == kPushingGroupVolumeKind);
}

}  // namespace

bool CharacterComponent::RegisterHitVolume(AttachedCollisionObject* volume, const HitVolumeDescription* description,
                                           const char* key)
{
    return RegisterVolumeLink(volume, description, key, true, true);
}

bool CharacterComponent::RegisterAnyHitVolume(AttachedCollisionObject* volume,
                                              const HitVolumeDescription* description, const char* key)
{
    return RegisterVolumeLink(volume, description, key, false, false);
}

bool CharacterComponent::RegisterVolumeLink(AttachedCollisionObject* volume, const HitVolumeDescription* description,
                                            const char* key, bool pushingOnly, bool listA)
{
    HitVolumeGroup* group = FindHitVolumeGroup(hitVolumeGroups, hitVolumeGroupCount, key);
    const bool addsLink = !pushingOnly || IsPushingVolume(volume);
    uint64_t& linkCount = listA ? hitVolumeLinkCountA : hitVolumeLinkCountB;
    // The arrays are fixed: a registration that does not fit changes nothing.
    if ((group == nullptr && hitVolumeGroupCount >= kMaxHitVolumeGroups) || (addsLink && linkCount >= kMaxHitVolumeLinks)) {
        return false;
    }
    if (group == nullptr) {
        group = &hitVolumeGroups[hitVolumeGroupCount++];
        *group = HitVolumeGroup{};
        group->head.MakeEmpty();
        group->key = key;
        group->ownerId = entityId;
    }
    if (!addsLink) {
        return true;
    }
    HitVolumeLink& link = (listA ? hitVolumeLinksA : hitVolumeLinksB)[linkCount++];
    link = HitVolumeLink{};
    link.node.MakeEmpty();
    link.volume = volume;
    if (volume != nullptr) {
        volume->AddRef();
        if (IsPushingVolume(volume) && volume->GetShape().kind == ShapeDescKind::Sphere) {
            link.radius = volume->GetShape().params.sphere.radius;
            if (description != nullptr && description->hasAlternateRadius != 0) {
                link.alternateRadius = description->alternateRadius;
            }
        }
    }
    link.node.InsertBefore(&group->head);
    return true;
}

void CharacterComponent::KeepBodyVolume(AttachedCollisionObject* volume, float radius, float halfHeight)
{
    if (volume != nullptr) {
        volume->AddRef();
    }
    if (bodyVolume != nullptr) {
        bodyVolume->Release();
    }
    bodyVolume = volume;
    bodyVolumeRadius = radius;
    bodyVolumeHalfHeight = halfHeight;
}

void CharacterComponent::ReleaseHitVolumes()
{
    KeepBodyVolume(nullptr, 0.0f, 0.0f);
    for (uint64_t i = hitVolumeGroupCount; i > 0; --i) {
        hitVolumeGroups[i - 1].head.Unlink();
    }
    hitVolumeGroupCount = 0;
    for (HitVolumeLink* links : {hitVolumeLinksA, hitVolumeLinksB}) {
        uint64_t& count = links == hitVolumeLinksA ? hitVolumeLinkCountA : hitVolumeLinkCountB;
        for (uint64_t i = 0; i < count; ++i) {
            if (links[i].volume != nullptr) {
                links[i].volume->Release();
            }
            links[i] = HitVolumeLink{};
        }
        count = 0;
    }
}

void CharacterComponent::ReleaseVolumeContacts()
{
    for (uint64_t i = 0; i < volumeContactCount; ++i) {
        if (volumeContacts[i].volume != nullptr) {
            volumeContacts[i].volume->Release();
        }
        volumeContacts[i].volume = nullptr;
        volumeContacts[i].contactCount = 0;
    }
    volumeContactCount = 0;
}

void CharacterComponent::SetHitVolumeRadiusMode(bool alternate)
{
    for (HitVolumeLink* links : {hitVolumeLinksA, hitVolumeLinksB}) {
        const uint64_t count = links == hitVolumeLinksA ? hitVolumeLinkCountA : hitVolumeLinkCountB;
        for (uint64_t i = 0; i < count; ++i) {
            if (links[i].volume != nullptr && links[i].alternateRadius >= 0.0f) {
                links[i].volume->SetRadius(alternate ? links[i].alternateRadius : links[i].radius);
            }
        }
    }
}

void CharacterComponent::FollowAnimationModeForHitVolumes(int32_t animationMode)
{
    constexpr int32_t kAlternateAnimationMode = 3;
    const uint8_t alternate = animationMode == kAlternateAnimationMode ? 1 : 0;
    if (alternate != hitVolumesAlternate) {
        hitVolumesAlternate = alternate;
        SetHitVolumeRadiusMode(alternate != 0);
    }
}
