// Per-frame placement of an attached-object component's volumes (one bone, two blended bones, a
// chain of spheres between two bones) and query bodies, and the body's teleport notification.
#include "entity/core/AttachedObjectComponent.h"

#include "entity/core/Entity.h"
#include "entity/core/LocatorComponent.h"
#include "physics/AttachedCollisionObject.h"
#include "physics/CollisionQueryManager.h"
#include "physics/DeferredBody.h"
#include "physics/ShapeDesc.h"
#include "story/CharacterAnimationBinding.h"
#include "world/WorldSectorGrid.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kPlaceEpsilon = 1.1920929e-7f;
constexpr uint32_t kMaxChainSteps = 63;  // 64 links at most

// translation(B · Me) for a rotation-only Me: B's translation row turned by Me.
Vector3 TurnedTranslation(const Matrix44& bone, const Matrix44& me)
{
    const float* t = bone.m[3];
    return Vector3{t[0] * me.m[0][0] + t[1] * me.m[1][0] + t[2] * me.m[2][0],
                   t[0] * me.m[0][1] + t[1] * me.m[1][1] + t[2] * me.m[2][1],
                   t[0] * me.m[0][2] + t[1] * me.m[1][2] + t[2] * me.m[2][2]};
}

// p · M: the point through M's basis plus its translation.
Vector3 PlacePoint(const Vector3& p, const Matrix44& m)
{
    return Vector3{p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                   p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                   p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

Vector3 RotationThrough(const Vector3& angles, const Matrix44& m)
{
    Matrix44 turn;
    Matrix44::FromEulerAngles(&turn, &angles.x);
    Matrix44 combined;
    Matrix44::MultiplyAffine(&combined, turn, m);
    Vector3 out;
    Matrix44::ToEulerAngles(combined, &out.x);
    return out;
}

WorldPosition InSector(const WorldPosition& entity, const Vector3& local)
{
    WorldPosition out = entity;
    out.local = local;
    return out;
}

// The first two size values of a shape (radius, then the second size or the filter value).
float ShapeRadius(const ShapeDesc& shape)
{
    float a;
    std::memcpy(&a, shape.params.raw, sizeof(a));
    return a;
}

int32_t ShapeSecondWord(const ShapeDesc& shape)
{
    int32_t b;
    std::memcpy(&b, shape.params.raw + 4, sizeof(b));
    return b;
}

bool ResolveBone(CharacterAnimationBinding* source, const char* name, int32_t* index)
{
    if (*index == -1 && name != nullptr)
        *index = source->FindBone(name);
    return *index != -1;
}

}  // namespace

void AttachedObjectComponent::Update()
{
    if (m_blended.empty())
        return;
    WorldPosition entity;
    Matrix44 me;
    float scale;
    ReadEntityFrame(&entity, &me, &scale);
    for (BlendedAttachment& attachment : m_blended) {
        const AttachedCollisionObject* volume = attachment.volume;
        if (volume == nullptr)
            continue;
        const uint32_t flags = volume->GetActivationFlags();
        if ((flags & AttachedCollisionObject::kPausesWhileDisabled) != 0 &&
            (flags & AttachedCollisionObject::kPushesWhileDisabled) == 0 && volume->GetDisabledLayers() != 0)
            continue;
        PlaceBlended(attachment, entity, me, scale);
    }
}

void AttachedObjectComponent::PlaceBlended(BlendedAttachment& a, const WorldPosition& entity, const Matrix44& me,
                                           float scale)
{
    CharacterAnimationBinding* source = a.boneSource;
    if (a.blend != 0) {
        const float w = a.weight < 0.0f ? 0.0f : (a.weight > 1.0f ? 1.0f : a.weight);
        Vector3 t;
        Vector3 offset = a.offset;
        if (source != nullptr) {
            if (a.boneIndexA == -1 && a.boneIndexB == -1 && a.boneNameA != nullptr && a.boneNameB != nullptr) {
                a.boneIndexA = source->FindBone(a.boneNameA);
                a.boneIndexB = source->FindBone(a.boneNameB);
                if (a.boneIndexA == -1 || a.boneIndexB == -1)
                    a.boneIndexA = a.boneIndexB = -1;
            }
            Matrix44 ba;
            Matrix44 bb;
            if (a.boneIndexA != -1 && a.boneIndexB != -1 && source->GetBoneMatrix(a.boneIndexA, &ba) &&
                source->GetBoneMatrix(a.boneIndexB, &bb)) {
                t = TurnedTranslation(ba, me) * (1.0f - w) + TurnedTranslation(bb, me) * w;
                Vector3 q;
                if (m_locators != nullptr && m_locators->GetLocatorOffset(kBlendLocator, &q)) {
                    // The offset turns with the line between the bones and the locator beside it.
                    const Vector3 ta{ba.m[3][0], ba.m[3][1], ba.m[3][2]};
                    const Vector3 tb{bb.m[3][0], bb.m[3][1], bb.m[3][2]};
                    Vector3 d;
                    Vector3::Normalized(&d, tb - ta);
                    const Vector3 v = q - ta;
                    Vector3 u;
                    Vector3::Normalized(&u, v - d * v.Dot(d));
                    offset = d * a.offset.x + u * a.offset.y + Vector3::Cross(d, u) * a.offset.z;
                }
            }
        }
        const Vector3 turned = PlacePoint(offset, me);
        a.volume->SetTransform(InSector(entity, entity.local + turned + t), RotationThrough(a.rotation, me));
        return;
    }
    if (a.boneNameA != nullptr && a.boneNameB != nullptr) {
        PlaceChain(a, entity, me);
        return;
    }
    Matrix44 m = me;
    bool onBone = false;
    if (source != nullptr && ResolveBone(source, a.boneNameA, &a.boneIndexA)) {
        onBone = true;
        Matrix44 bone;
        if (source->GetBoneMatrix(a.boneIndexA, &bone))
            Matrix44::MultiplyAffine(&m, bone, me);
    }
    const Vector3 p = onBone ? PlacePoint(a.offset, m) : PlacePoint(a.offset, me) * scale;
    a.volume->SetTransform(InSector(entity, entity.local + p), RotationThrough(a.rotation, m));
}

void AttachedObjectComponent::PlaceChain(BlendedAttachment& a, const WorldPosition& entity, const Matrix44& me)
{
    CharacterAnimationBinding* source = a.boneSource;
    if (a.boneIndexA == -1) {
        if (a.boneIndexB != -1 || source == nullptr)
            return;
        a.boneIndexA = source->FindBone(a.boneNameA);
        a.boneIndexB = source->FindBone(a.boneNameB);
        if (a.boneIndexA == -1 || a.boneIndexB == -1) {
            a.boneIndexA = a.boneIndexB = -1;
            return;
        }
    }
    AttachedCollisionObject* volume = a.volume;
    if (a.boneIndexB == -1 || source == nullptr ||
        ((volume->GetActivationFlags() & AttachedCollisionObject::kPushesWhileDisabled) == 0 &&
         volume->GetDisabledLayers() != 0))
        return;
    Matrix44 bone;
    const Vector3 pa = entity.local + (source->GetBoneMatrix(a.boneIndexA, &bone) ? TurnedTranslation(bone, me) : Vector3{});
    const Vector3 pb = entity.local + (source->GetBoneMatrix(a.boneIndexB, &bone) ? TurnedTranslation(bone, me) : Vector3{});
    const Vector3 d = pb - pa;
    const float radius = ShapeRadius(volume->GetShape());
    // A radius too small to divide by covers the whole length with one link.
    uint32_t n = 0;
    if (radius > kPlaceEpsilon) {
        const float steps = std::ceil(d.Length() / radius);
        n = steps >= static_cast<float>(kMaxChainSteps) ? kMaxChainSteps : (steps > 0.0f ? static_cast<uint32_t>(steps) : 0);
    }
    const uint32_t links = n + 1;
    if (volume->GetChildCount(2) < links) {
        ShapeDesc sphere;
        sphere.SetSphere(radius, ShapeSecondWord(volume->GetShape()));
        ShapeChildProperties parameters;
        parameters.filter = volume->GetDefaults().filter;
        while (volume->GetChildCount(2) < links) {
            if (CreateChainLink(volume, sphere, parameters, volume->GetVolumeKind()) == nullptr)
                break;  // tried again next frame
        }
    }
    while (volume->GetChildCount(2) > links)
        volume->RemoveChildEntry(2, volume->GetChildCount(2) - 1);
    volume->SetTransform(InSector(entity, pa), volume->GetRotation());
    const uint32_t made = volume->GetChildCount(2);
    for (uint32_t i = 0; i < made; ++i) {
        AttachedCollisionObject* link = volume->GetChild(2, i);
        const Vector3 at = n == 0 ? pa : pa + d * (static_cast<float>(i) / static_cast<float>(n));
        link->SetTransform(InSector(entity, at), link->GetRotation());
    }
}

void AttachedObjectComponent::UpdateObjectAttachments(bool resubmit)
{
    const Entity* owner = GetEntity();
    if (m_boneAttachments.empty() || (owner != nullptr && owner->IsBeingRemoved()))
        return;
    WorldPosition entity;
    Matrix44 me;
    float scale;
    ReadEntityFrame(&entity, &me, &scale);
    for (BoneAttachment& a : m_boneAttachments) {
        DeferredBody* object = a.object;
        if (object == nullptr)
            continue;
        Matrix44 m = me;
        if (a.boneSource != nullptr && ResolveBone(a.boneSource, a.boneName, &a.boneIndex)) {
            Matrix44 bone;
            if (a.boneSource->GetBoneMatrix(a.boneIndex, &bone))
                Matrix44::MultiplyAffine(&m, bone, me);
        }
        const Vector3 turn = a.rotation - a.cachedRotation;
        if (std::fabs(turn.x) > kPlaceEpsilon || std::fabs(turn.y) > kPlaceEpsilon || std::fabs(turn.z) > kPlaceEpsilon) {
            a.cachedRotation = a.rotation;
            Matrix44::FromEulerAngles(&a.cachedMatrix, &a.cachedRotation.x);
        }
        Matrix44 r;
        Matrix44::MultiplyAffine(&r, a.cachedMatrix, m);
        for (int row = 0; row < 3; ++row) {
            Vector3 axis{r.m[row][0], r.m[row][1], r.m[row][2]};
            Vector3::Normalized(&axis, axis);
            r.m[row][0] = axis.x;
            r.m[row][1] = axis.y;
            r.m[row][2] = axis.z;
        }
        Vector3 rotation;
        Matrix44::ToEulerAngles(r, &rotation.x);
        for (int row = 0; row < 4; ++row)
            for (int c = 0; c < 3; ++c)
                m.m[row][c] *= scale;
        const Vector3 local = entity.local + PlacePoint(a.offset, m);

        WorldPosition placed = InSector(entity, local);
        Vector3 moved;
        WorldPosition::Difference(&moved, object->GetWorldPosition(), placed);
        const Vector3 turned = rotation - object->GetRotation();
        if (moved.LengthSquared() <= kPlaceEpsilon && turned.LengthSquared() <= kPlaceEpsilon)
            continue;
        const Vector3 shift = local - object->GetWorldPosition().local;
        const bool onlyTurned = object->GetWorldPosition().sector == entity.sector && std::fabs(shift.x) <= kPlaceEpsilon &&
                                std::fabs(shift.y) <= kPlaceEpsilon && std::fabs(shift.z) <= kPlaceEpsilon;
        if (!onlyTurned && g_worldSectorGrid != nullptr) {
            WorldPosition rebased;
            if (g_worldSectorGrid->RebaseWorldPosition(&rebased, owner != nullptr ? owner->GetWorldIndex() : 0, placed))
                placed = rebased;
        }
        object->MoveTo(placed, rotation);
        if (resubmit && g_collisionQueryManager != nullptr && !g_collisionQueryManager->IsSuspended())
            g_collisionQueryManager->MarkDirty(object);
    }
}

void AttachedObjectComponent::OnBodyEvent(uint32_t reason)
{
    const Entity* entity = GetEntity();
    if (reason == CharacterBodyListener::kByWorldTransform && (entity == nullptr || !entity->IsBeingRemoved())) {
        Update();
        UpdateObjectAttachments(false);
    }
    for (const BlendedAttachment& attachment : m_blended) {
        if (attachment.volume != nullptr)
            attachment.volume->CommitPrevious();
    }
}
