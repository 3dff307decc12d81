// The attached collision object's per-frame pass and its hierarchy queries: overlaps of a whole
// tree and sphere sweeps along each object's displacement.
#include "physics/AttachedCollisionObject.h"

#include "physics/CollisionQueryManager.h"
#include "physics/PhysicsBodyInterface.h"
#include "physics/PhysicsGeometry.h"
#include "physics/ShapeDescs.h"
#include "platform/core/DeltaTimer.h"
#include "platform/core/Matrix44.h"
#include "platform/scene/SceneNode.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kMovingEpsilon = 1.1920929e-7f;
// Bodies a child's overlaps may add (and the exclusion set may hold).
constexpr int32_t kChildOverlapRoom = 32;

float LengthSquared(const Vector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// The absolute position of a WorldPosition.
Vector3 Absolute(const WorldPosition& at)
{
    const Vector3 sector = NodeWorldTranslation(at.sector);
    return {sector.x + at.local.x, sector.y + at.local.y, sector.z + at.local.z};
}

float WrapAngle(float a)
{
    constexpr float kPi = 3.14159265f;
    a = std::fmod(a + kPi, 2.0f * kPi);
    if (a < 0.0f)
        a += 2.0f * kPi;
    return a - kPi;
}

}  // namespace

void AttachedCollisionObject::Sync(const CollisionQueryRunner& runner, const DeltaTimer& timer)
{
    if ((m_flags & kSetUp) == 0)
        return;
    if (timer.DeltaSeconds() > 0.0) {
        const bool tracked = (GetActivationFlags() & kInSimulation) != 0 && Exists() && m_previous.sector != nullptr &&
                             (m_flags & kCreatePending) == 0;
        const Vector3 now = Absolute(m_position);
        const Vector3 before = Absolute(m_previous);
        m_displacement = tracked ? Vector3{now.x - before.x, now.y - before.y, now.z - before.z} : Vector3{};
        m_previous = m_position;
    }
    if (m_defaults.filter.collideWith == 0) {
        m_flags &= ~kCreatePending;
    } else {
        const Vector3 at = runner.ToPhysicsSpace(m_position);
        PhysicsBodyInterface* bodies = GetBodyInterface();
        if ((m_flags & kCreatePending) != 0) {
            if (!CreateBody(at))
                return;
            m_flags = (m_flags & ~(kCreatePending | kRebuildPending)) | kBodyExists;
        } else if ((m_flags & kRebuildPending) != 0) {
            if (bodies != nullptr)
                bodies->RemoveBody(GetBodyKey());
            if (!CreateBody(at))
                return;
            m_flags &= ~kRebuildPending;
        } else {
            if ((m_flags & kNotInWorld) != 0 && IsWantedInSimulation() && bodies != nullptr)
                bodies->AddToWorld(GetBodyKey());
            if (LengthSquared(m_displacement) > kMovingEpsilon || (m_flags & kMovedByParent) != 0)
                m_flags |= kMovePending;
            m_flags &= ~kMovedByParent;
        }
        m_flags &= ~kNotInWorld;
    }
    UpdateActivation();
    if ((m_flags & kMovePending) != 0) {
        PhysicsBodyInterface* bodies = GetBodyInterface();
        if ((GetActivationFlags() & kInSimulation) != 0 && Exists() && bodies != nullptr)
            bodies->SetBodyTransform(GetBodyKey(), runner.ToPhysicsSpace(m_position), m_rotation, 0);
        m_flags &= ~kMovePending;
    }
}

bool AttachedCollisionObject::CreateBody(const Vector3& at)
{
    PhysicsBodyInterface* bodies = GetBodyInterface();
    if (bodies == nullptr)
        return false;
    PartShapeDesc desc;
    const float s = GetScale();
    if (m_shape.kind == ShapeDescKind::Compound) {
        desc.kind = PartShapeDesc::kCompound;
        desc.params.compound.children = m_shape.PartChildren();
        desc.params.compound.childCount = m_shape.params.compound.count;
        desc.surfaceAttribute = 255;
    } else if (!ToPartShapeDesc(m_shape, &desc)) {
        return true;  // a kind without a part body counts as made
    }
    switch (desc.kind) {
    case PartShapeDesc::kSphere: desc.params.sphere.radius *= s; break;
    case PartShapeDesc::kCapsule:
        desc.params.capsule.radius *= s;
        desc.params.capsule.halfLength *= s;
        break;
    case PartShapeDesc::kBox:
        for (float& h : desc.params.box.halfExtents)
            h *= s;
        break;
    case PartShapeDesc::kCylinder:
    case PartShapeDesc::kSector:
        desc.params.cylinder.radius *= s;
        desc.params.cylinder.halfHeight *= s;
        break;
    default: break;
    }
    desc.position[0] = at.x;
    desc.position[1] = at.y;
    desc.position[2] = at.z;
    desc.rotation[0] = m_rotation.x;
    desc.rotation[1] = m_rotation.y;
    desc.rotation[2] = m_rotation.z;
    desc.flags = IsWantedInSimulation() ? 1 : 0;
    return bodies->AddPartBody(GetBodyKey(), m_defaults.filter, desc);
}

bool AttachedCollisionObject::IsMoving() const
{
    if (LengthSquared(m_displacement) > kMovingEpsilon)
        return true;
    for (uint32_t i = 0; m_children1 != nullptr && i < m_children1->count; ++i) {
        if (m_children1->entries[i].child != nullptr && m_children1->entries[i].child->IsMoving())
            return true;
    }
    return false;
}

bool AttachedCollisionObject::PassesAngleFilter(const CollisionBody* other) const
{
    if (m_angleHalfRange <= 0.0f)
        return true;
    if (other == nullptr)
        return false;
    Matrix44 turn;
    Matrix44::FromEulerAngles(&turn, &m_rotation.x);
    // The rotation applied to (0, 0, 1): the third row.
    const Vector3 forward{turn.m[2][0], turn.m[2][1], turn.m[2][2]};
    const Vector3 from = Absolute(m_position);
    const Vector3 to = Absolute(other->GetWorldPosition());
    Vector3 direction{to.x - from.x, to.y - from.y, to.z - from.z};
    const float length = std::sqrt(LengthSquared(direction));
    if (length <= 0.0f)
        return false;
    const float cosine = (forward.x * direction.x + forward.y * direction.y + forward.z * direction.z) / length;
    const float angle = std::acos(std::clamp(cosine, -1.0f, 1.0f));
    return m_angleHalfRange > std::fabs(WrapAngle(angle - m_angleCentre));
}

int32_t AttachedCollisionObject::CollectRaw(LayerMask mask, uint64_t* out, int32_t capacity)
{
    PhysicsBodyInterface* bodies = GetBodyInterface();
    if ((GetActivationFlags() & kInSimulation) == 0 || !Exists() || bodies == nullptr || capacity <= 0)
        return 0;
    PenetrationList list;
    list.capacity = capacity;
    list.entries = out;
    if (!bodies->CollectOverlapOwners(GetBodyKey(), mask, &list))
        return 0;
    int32_t count = list.count;
    for (uint32_t i = 0; m_children1 != nullptr && i < m_children1->count && count < capacity; ++i) {
        AttachedCollisionObject* child = m_children1->entries[i].child;
        if (child == nullptr)
            continue;
        uint64_t found[kChildOverlapRoom];
        const int32_t n = child->CollectRaw(mask, found, kChildOverlapRoom);
        for (int32_t k = 0; k < n && count < capacity; ++k)
            out[count++] = found[k];
    }
    return count;
}

int32_t AttachedCollisionObject::CollectOverlaps(LayerMask mask, CollisionResultList* list, CollisionBodyWriter* writer)
{
    if (list == nullptr || (GetActivationFlags() & kInSimulation) == 0 || !Exists())
        return 0;
    // What the object's own links (list 2) touch is never reported: they are part of it.
    uint64_t excluded[kChildOverlapRoom];
    int32_t excludedCount = 0;
    for (uint32_t i = 0; m_children2 != nullptr && i < m_children2->count; ++i) {
        AttachedCollisionObject* child = m_children2->entries[i].child;
        if (child == nullptr || excludedCount >= kChildOverlapRoom)
            continue;
        excludedCount += child->CollectRaw(mask, excluded + excludedCount, kChildOverlapRoom - excludedCount);
    }
    auto* raw = static_cast<uint64_t*>(list->RawBuffer());
    const int32_t count = CollectRaw(mask, raw, list->Capacity());
    for (int32_t i = 0; i < count; ++i) {
        if (std::find(excluded, excluded + excludedCount, raw[i]) != excluded + excludedCount)
            raw[i] = 0;
    }
    if (writer == nullptr)
        return count;
    int32_t written = 0;
    for (int32_t i = 0; i < count; ++i) {
        auto* body = reinterpret_cast<CollisionBody*>(static_cast<uintptr_t>(raw[i]));
        if (body != nullptr && PassesAngleFilter(body)) {
            writer->Write(body);
            ++written;
        }
    }
    return written;
}

void AttachedCollisionObject::SweepBodies(const CollisionQueryManager& casts, LayerMask mask, CollisionResultList* list,
                                          CollisionBodyWriter* writer) const
{
    if (m_shape.kind != ShapeDescKind::Sphere && static_cast<int32_t>(m_shape.kind) != 10)
        return;
    if (LengthSquared(m_displacement) > kMovingEpsilon) {
        WorldPosition start = m_position;
        start.local = {m_position.local.x - m_displacement.x, m_position.local.y - m_displacement.y,
                       m_position.local.z - m_displacement.z};
        const int32_t hits = casts.CastRayBodies(m_shape.params.sphere.radius * GetScale(), start, m_displacement,
                                                 mask, 0, 0, list);
        auto* found = static_cast<CollisionBody**>(list->OutputBuffer());
        for (int32_t i = 0; writer != nullptr && i < hits; ++i) {
            if (found[i] != nullptr)
                writer->Write(found[i]);
        }
    }
    for (uint32_t i = 0; m_children1 != nullptr && i < m_children1->count; ++i) {
        if (m_children1->entries[i].child != nullptr)
            m_children1->entries[i].child->SweepBodies(casts, mask, list, writer);
    }
}

void AttachedCollisionObject::OnFinalRelease()
{
    if (m_manager != nullptr)
        m_manager->UnlistHierarchy(this);
    if ((m_flags & kBodyExists) != 0 && GetBodyInterface() != nullptr)
        GetBodyInterface()->RemoveBody(GetBodyKey());
    m_flags &= kSetUp;  // the children and arrays go with the destructor
}
