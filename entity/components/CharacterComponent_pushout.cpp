#include "entity/character/CharacterCombatComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/components/CharacterRoles.h"
#include "entity/core/AttachedObjectComponent.h"
#include "entity/core/CharacterStateComponent.h"
#include "entity/core/Entity.h"
#include "entity/core/EntityManager.h"
#include "entity/core/OriginRows.h"
#include "entity/util/AngleMath.h"
#include "physics/AttachedCollisionObject.h"
#include "physics/CharacterProxy.h"
#include "physics/CollisionQueryManager.h"
#include "platform/scene/SceneNode.h"

namespace {

// The layers of the bodies a hit volume is pushed out of and slides along.
constexpr uint64_t kPushOutLayers = 0x20000;
constexpr int32_t kMaxVolumeHits = 8;
// Battle action row (data table 16): byte 276 pushes sideways; column 53 (1: along the axis, 0:
// column 4 decides for the player's side) pushes along the character's axis.
constexpr uint32_t kSidewaysPushByte = 276;
constexpr uint32_t kAxialPushColumn = 53;
constexpr uint32_t kAxialPushFallbackColumn = 4;

AttachedObjectComponent* FindAttachedObjects(EntityId id)
{
    if (id == 0 || g_entityManager == nullptr) {
        return nullptr;
    }
    return ComponentAs<AttachedObjectComponent>(
        g_entityManager->FindComponent(g_componentTypeIndex<AttachedObjectComponent>, id));
}

float BodyMass(const AttachedObjectComponent* objects)
{
    return objects != nullptr && objects->GetProxy() != nullptr ? objects->GetProxy()->mass : 0.0f;
}

// The shares of a push between the character and another with a body record; false when the
// other is no character or their push classes give none.
bool PushSharesWith(const CharacterComponent& self, EntityId otherId, const AttachedObjectComponent* otherObjects,
                    float* selfRatio, float* otherRatio)
{
    const CharacterComponent* other = FindCharacterComponent(otherId);
    return other != nullptr &&
           self.GetPushRatios(selfRatio, otherRatio, BodyMass(self.attachedObjects), *other, BodyMass(otherObjects));
}

Entity* EntityOf(const CharacterComponent& c)
{
    return c.GetEntity() != nullptr ? c.GetEntity() : c.selfEntity;
}

struct PushActionKind {
    bool sideways = false;
    bool axial = false;
};

// How the character's running battle action turns pushes.
PushActionKind PushActionKindOf(const CharacterComponent& c)
{
    PushActionKind kind;
    const BattleAction* action = c.state != nullptr && c.state->battleActionController != nullptr
                                     ? c.state->battleActionController->GetActiveAction()
                                     : nullptr;
    const DataRow* row = action != nullptr ? action->row : nullptr;
    if (row == nullptr) {
        return kind;
    }
    kind.sideways = RowByte(row, kSidewaysPushByte) != 0;
    const uint32_t axial = RowWord(row, kAxialPushColumn);
    if (axial != 0) {
        kind.axial = axial == 1;
    } else {
        const bool playerSide = IsControlledCharacterId(c.entityId) ||
                                (g_partySystem != nullptr && g_partySystem->IsAlly(c.entityId));
        kind.axial = playerSide && RowWord(row, kAxialPushFallbackColumn) == 1;
    }
    return kind;
}

Vector3 ForwardOf(const CharacterComponent& c)
{
    Vector3 forward{0.0f, 0.0f, 1.0f};
    const Entity* entity = EntityOf(c);
    if (entity != nullptr && entity->GetSceneNode() != nullptr) {
        ForwardFromRotation(&forward, entity->GetSceneNode()->GetRotation());
    }
    return forward;
}

Vector3 WithoutAxis(const Vector3& v, const Vector3& axis)
{
    return v - axis * v.Dot(axis);
}

Vector3 AlongAxis(const Vector3& v, const Vector3& axis)
{
    return axis * v.Dot(axis);
}

const Vector3& LongerOf(const Vector3& a, const Vector3& b)
{
    return b.LengthSquared() > a.LengthSquared() ? b : a;
}

uint64_t BodyKeyOf(const CollisionBody* body)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(body));
}

}  // namespace

bool CharacterComponent::IsPushRedirected(EntityId otherId) const
{
    const CharacterComponent* other = FindCharacterComponent(otherId);
    if (other == nullptr) {
        return false;
    }
    const uint32_t ownSide = attachment != nullptr ? attachment->team : 0;
    const uint32_t otherSide = other->attachment != nullptr ? other->attachment->team : 0;
    if (ownSide == otherSide) {
        return false;
    }
    const PushActionKind own = PushActionKindOf(*this);
    const PushActionKind theirs = PushActionKindOf(*other);
    return own.sideways || own.axial || theirs.sideways || theirs.axial;
}

Vector3 CharacterComponent::RedirectPush(EntityId otherId, const Vector3& push) const
{
    const CharacterComponent* other = FindCharacterComponent(otherId);
    if (other == nullptr) {
        return push;
    }
    const PushActionKind own = PushActionKindOf(*this);
    const PushActionKind theirs = PushActionKindOf(*other);
    const Vector3 ownForward = ForwardOf(*this);
    const Vector3 otherForward = ForwardOf(*other);
    if (own.sideways) {
        const Vector3 mine = WithoutAxis(push, ownForward);
        return theirs.sideways ? LongerOf(mine, WithoutAxis(push, otherForward)) : mine;
    }
    if (theirs.sideways) {
        return WithoutAxis(push, otherForward);
    }
    if (own.axial) {
        const Vector3 mine = AlongAxis(push, ownForward);
        return theirs.axial ? LongerOf(mine, AlongAxis(push, otherForward)) : mine;
    }
    if (theirs.axial) {
        return AlongAxis(push, otherForward);
    }
    return push;
}

void CharacterComponent::AddPushPartner(EntityId id)
{
    for (uint64_t i = 0; i < pushPartnerCount; ++i) {
        if (pushPartners[i] == id) {
            return;
        }
    }
    if (pushPartnerCount < kMaxPushPartners) {
        pushPartners[pushPartnerCount++] = id;
    }
}

bool CharacterComponent::MakeVolumeContact(const CollisionDetailedHit& hit, VolumeContact* out) const
{
    if (hit.body == nullptr) {
        return false;
    }
    const EntityId otherId = hit.body->Owner().entityId;
    if (otherId == entityId) {
        return false;
    }
    // The horizontal way out of the touched body: the overlap's second contact point lies the
    // penetration depth behind the first, so their difference leads out.
    const Vector3 way{hit.point.x - hit.shapePosition.x, 0.0f, hit.point.z - hit.shapePosition.z};
    VolumeContact contact;
    contact.bodyKey = BodyKeyOf(hit.body);
    contact.push = way;
    contact.otherId = otherId;
    contact.valid = 1;
    if (otherId != 0) {
        const AttachedObjectComponent* otherObjects = FindAttachedObjects(otherId);
        if (otherObjects == nullptr) {
            return false;
        }
        if (otherObjects->GetProxy() != nullptr) {
            float selfRatio = 1.0f;
            float otherRatio = 0.0f;
            if (!PushSharesWith(*this, otherId, otherObjects, &selfRatio, &otherRatio)) {
                return false;
            }
            contact.push = selfRatio == 0.0f ? Vector3{} : way * selfRatio;
            contact.characterContact = 1;
        }
        if (IsPushRedirected(otherId)) {
            contact.push = RedirectPush(otherId, contact.push);
        }
    }
    *out = contact;
    return true;
}

void CharacterComponent::QueryVolumeContacts()
{
    noContactData = 1;
    if ((flags & kContactsOff) != 0 || IsSuspended() || attachedObjects == nullptr ||
        attachedObjects->GetProxy() == nullptr) {
        return;
    }
    noContactData = 0;
    pushAccumulatorCount = 0;
    pushPartnerCount = 0;

    // The volumes as registered now, each held while its query runs.
    AttachedCollisionObject* volumes[kMaxHitVolumeLinks];
    uint64_t volumeCount = 0;
    for (uint64_t i = 0; i < hitVolumeLinkCountA; ++i) {
        if (hitVolumeLinksA[i].volume != nullptr) {
            volumes[volumeCount] = hitVolumeLinksA[i].volume;
            volumes[volumeCount++]->AddRef();
        }
    }
    for (uint64_t v = 0; v < volumeCount; ++v) {
        AttachedCollisionObject* volume = volumes[v];
        CollisionResults<CollisionDetailedHit, kMaxVolumeHits> hits;
        int32_t hitCount = 0;
        if (g_collisionQueryManager != nullptr) {
            const PlacedShape placed{volume->GetShape(), volume->GetWorldPosition(), volume->GetRotation()};
            hitCount = g_collisionQueryManager->QueryOverlapsDetailed(placed, kPushOutLayers, &hits);
        }
        VolumeContact contacts[VolumeContactSet::kMaxContacts];
        uint64_t contactCount = 0;
        for (int32_t h = 0; h < hitCount && h < kMaxVolumeHits; ++h) {
            if (MakeVolumeContact(hits[h], &contacts[contactCount])) {
                ++contactCount;
            }
        }
        if (contactCount > 0 && volumeContactCount < kMaxVolumeContacts) {
            VolumeContactSet& set = volumeContacts[volumeContactCount++];
            set.volume = volume;
            volume->AddRef();
            set.contactCount = contactCount;
            for (uint64_t c = 0; c < contactCount; ++c) {
                set.contacts[c] = contacts[c];
            }
        }
        volume->Release();
    }
}

bool CharacterComponent::AddSweepHit(const CollisionDetailedHit& hit, const Vector3& motion,
                                     const WorldPosition& volumePosition, PushMergeGroups* groups)
{
    const EntityId otherId = hit.body != nullptr ? hit.body->Owner().entityId : 0;
    if (otherId == 0 || otherId == entityId) {
        return false;
    }
    const AttachedObjectComponent* otherObjects = FindAttachedObjects(otherId);
    if (otherObjects == nullptr) {
        return false;
    }
    // The part of the motion beyond the contact, and the hit surface's horizontal normal and
    // tangent.
    Vector3 reached;
    WorldPosition::Difference(&reached, volumePosition, WorldPosition{hit.sector, hit.point});
    Vector3 rest = motion - reached;
    rest.y = 0.0f;
    Vector3 normal{hit.normal.x, 0.0f, hit.normal.z};
    normal.Normalize();
    Vector3 tangent{normal.z, 0.0f, -normal.x};
    tangent.Normalize();
    Vector3 slide = tangent * rest.Dot(tangent) - rest;
    Vector3 otherPush = normal * -rest.Length();
    if (otherObjects->GetProxy() == nullptr) {
        otherPush = Vector3{};
    } else {
        float selfRatio = 1.0f;
        float otherRatio = 0.0f;
        if (!PushSharesWith(*this, otherId, otherObjects, &selfRatio, &otherRatio)) {
            return false;
        }
        AddPushPartner(otherId);
        slide = slide * selfRatio;
        otherPush = otherPush * otherRatio;
    }
    if (IsPushRedirected(otherId)) {
        slide = RedirectPush(otherId, slide);
        otherPush = RedirectPush(otherId, otherPush);
    }
    PushMergeGroups::Group* group = groups->FindOrAdd(BodyKeyOf(hit.body), otherId);
    if (group == nullptr) {
        return false;
    }
    group->self.Add(slide);
    group->other.Add(otherPush);
    return true;
}

void CharacterComponent::ComputePushOut()
{
    if (noContactData != 0) {
        return;
    }
    // Out of what the volumes overlap now, one merged push per touched body.
    PushMergeGroups overlapGroups;
    for (uint64_t s = 0; s < volumeContactCount; ++s) {
        const VolumeContactSet& set = volumeContacts[s];
        if (set.volume != nullptr && set.volume->IsSwitchedOff()) {
            continue;
        }
        for (uint64_t c = 0; c < set.contactCount && c < VolumeContactSet::kMaxContacts; ++c) {
            const VolumeContact& contact = set.contacts[c];
            if (contact.characterContact != 0) {
                AddPushPartner(contact.otherId);
            }
            if (contact.valid != 0) {
                if (PushMergeGroups::Group* group = overlapGroups.FindOrAdd(contact.bodyKey, contact.otherId)) {
                    group->self.Add(contact.push);
                }
            }
        }
    }
    motionDelta = motionDelta + overlapGroups.ResolveSelf();
    ReleaseVolumeContacts();

    if (motionDelta.LengthSquared() <= 0.0f || g_collisionQueryManager == nullptr) {
        return;
    }
    // Along the pending motion: slide past what the volumes would run into and push the
    // characters in the way.
    const Vector3 motion = motionDelta;
    for (uint64_t i = 0; i < hitVolumeLinkCountA; ++i) {
        const AttachedCollisionObject* volume = hitVolumeLinksA[i].volume;
        if (volume == nullptr || volume->IsSwitchedOff()) {
            continue;
        }
        const ShapeDesc& shape = volume->GetShape();
        CollisionResults<CollisionDetailedHit, kMaxVolumeHits> hits;
        int32_t hitCount = 0;
        if (shape.kind == ShapeDescKind::Sphere) {
            hitCount = g_collisionQueryManager->CastRayDetailed(shape.params.sphere.radius, volume->GetWorldPosition(),
                                                                motion, kPushOutLayers, 0, 0, &hits);
        } else if (shape.kind == ShapeDescKind::Capsule) {
            hitCount = g_collisionQueryManager->CastFromFrame(shape.params.capsule.radius, shape.params.capsule.halfLength,
                                                              volume->GetRotation(), volume->GetWorldPosition(), motion,
                                                              kPushOutLayers, 0, &hits);
        } else {
            continue;
        }
        PushMergeGroups groups;
        for (int32_t h = 0; h < hitCount && h < kMaxVolumeHits; ++h) {
            AddSweepHit(hits[h], motion, volume->GetWorldPosition(), &groups);
        }
        CollectSweepPushes(groups);
    }
}

void CharacterComponent::CollectSweepPushes(const PushMergeGroups& groups)
{
    for (uint32_t g = 0; g < groups.count; ++g) {
        const PushMergeGroups::Group& group = groups.groups[g];
        PushRecord* record = nullptr;
        for (uint64_t r = 0; r < pushAccumulatorCount && record == nullptr; ++r) {
            if (pushRecords[r].otherId == group.otherId) {
                record = &pushRecords[r];
            }
        }
        if (record == nullptr && pushAccumulatorCount < kMaxPushAccumulators) {
            record = &pushRecords[pushAccumulatorCount++];
            *record = PushRecord{};
            record->otherId = group.otherId;
        }
        if (record != nullptr) {
            record->push.Add(group.other.Resolve());
        }
    }
    motionDelta = motionDelta + groups.ResolveSelf();
}

void CharacterComponent::ApplyPushOut()
{
    if (noContactData != 0) {
        return;
    }
    for (uint64_t r = 0; r < pushAccumulatorCount; ++r) {
        CharacterComponent* other = pushRecords[r].otherId != 0 ? FindCharacterComponent(pushRecords[r].otherId) : nullptr;
        if (other != nullptr) {
            other->motionDelta = other->motionDelta + pushRecords[r].push.Resolve();
        }
    }
    for (uint64_t p = 0; p < pushPartnerCount; ++p) {
        const EntityId partnerId = pushPartners[p];
        const AttachedObjectComponent* partnerObjects = FindAttachedObjects(partnerId);
        if (partnerObjects == nullptr || partnerObjects->GetProxy() == nullptr) {
            continue;
        }
        if (attachment != nullptr) {
            attachment->NotifyContact(partnerId);
        }
        const CharacterComponent* partner = FindCharacterComponent(partnerId);
        if (partner != nullptr && partner->attachment != nullptr) {
            partner->attachment->NotifyContact(entityId);
        }
    }
}
