#include "physics/AttachedCollisionObject.h"

#include "physics/CompoundShapeEntry.h"
#include "physics/ShapeDescs.h"
#include "platform/core/Matrix44.h"

#include <cmath>
#include <new>

namespace {

constexpr float kRadiusEpsilon = 1.1920929e-7f;

// Stores `value` in `stored` when it differs by more than the epsilon; true when it did.
bool StoreChangedSize(float* stored, float value)
{
    if (std::fabs(*stored - value) <= kRadiusEpsilon)
        return false;
    *stored = value;
    return true;
}

}  // namespace

AttachedCollisionObject::~AttachedCollisionObject()
{
    ForEachChild([](const ChildEntry& entry) { entry.child->Release(); });
    delete m_children1;
    delete m_children2;
    FreeOwnedCompound();
}

void AttachedCollisionObject::FreeOwnedCompound()
{
    if (m_ownsCompound)
        m_shape.FreeCompoundArrays(true);
    m_ownsCompound = false;
}

bool AttachedCollisionObject::SetCompoundShape(const CompoundShapeEntry* entries, int32_t count,
                                               const ShapeChildProperties& parameters)
{
    if (entries == nullptr || count <= 0)
        return false;
    FreeOwnedCompound();
    m_shape.SetPartCompound(count);
    m_ownsCompound = true;
    PartShapeDesc* children = m_shape.PartChildren();
    ShapeChildProperties* properties = m_shape.params.compound.properties;
    if (children == nullptr || properties == nullptr)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        PartShapeDesc& child = children[i];
        // An entry of a kind parts cannot take keeps the child's kind 0: nothing is built for it.
        ToPartShapeDesc(entries[i].shape, &child);
        child.position[0] = entries[i].position.x;
        child.position[1] = entries[i].position.y;
        child.position[2] = entries[i].position.z;
        child.rotation[0] = entries[i].rotation.x;
        child.rotation[1] = entries[i].rotation.y;
        child.rotation[2] = entries[i].rotation.z;
        child.childFilter = parameters.filter;
        child.childSurfaceAttribute = static_cast<uint32_t>(i);
        properties[i] = parameters;
    }
    m_flags |= kRebuildPending;
    return true;
}

const ShapeChildProperties& AttachedCollisionObject::ChildProperties(uint32_t child) const
{
    if (m_shape.kind == ShapeDescKind::Compound && m_shape.params.compound.properties != nullptr &&
        child < static_cast<uint32_t>(m_shape.params.compound.count))
        return m_shape.params.compound.properties[child];
    return m_defaults;
}

bool AttachedCollisionObject::Setup(const ShapeDesc& shape, const ShapeChildProperties& defaults,
                                    const WorldPosition& position, const Vector3& rotation)
{
    FreeOwnedCompound();
    m_shape = shape;
    m_defaults = defaults;
    m_previous = position;
    m_position = position;
    m_rotation = rotation;
    m_displacement = Vector3{};
    m_flags |= kCreatePending | kSetUp;
    return true;
}

void AttachedCollisionObject::SetTransform(const WorldPosition& position, const Vector3& rotation)
{
    if (m_previous.sector == nullptr) {
        m_previous = position;
    }
    m_position = position;
    m_rotation = rotation;
    MoveChildren();
    m_flags |= kMovedByParent;
}

void AttachedCollisionObject::SetChildTransform(const WorldPosition& position, const Vector3& rotation)
{
    m_previous = position;
    m_position = position;
    m_rotation = rotation;
    MoveChildren();
    m_flags |= kMovedByParent;
}

void AttachedCollisionObject::CommitPrevious()
{
    m_previous = m_position;
    ForEachChild([](const ChildEntry& entry) { entry.child->CommitPrevious(); });
}

void AttachedCollisionObject::MoveChildren()
{
    if (m_children1 == nullptr && m_children2 == nullptr)
        return;
    Matrix44 parent;
    Matrix44::FromEulerAngles(&parent, &m_rotation.x);
    ForEachChild([&](const ChildEntry& entry) {
        Matrix44 local = Matrix44::Identity();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                local.m[r][c] = entry.rotation[r][c];
        Vector3 offset = entry.translation;
        const Vector3 turned{offset.x * parent.m[0][0] + offset.y * parent.m[1][0] + offset.z * parent.m[2][0],
                             offset.x * parent.m[0][1] + offset.y * parent.m[1][1] + offset.z * parent.m[2][1],
                             offset.x * parent.m[0][2] + offset.y * parent.m[1][2] + offset.z * parent.m[2][2]};
        WorldPosition at;
        WorldPosition::Offset(&at, m_position, turned);
        Matrix44 combined;
        Matrix44::MultiplyAffine(&combined, local, parent);
        Vector3 angles;
        Matrix44::ToEulerAngles(combined, &angles.x);
        entry.child->SetChildTransform(at, angles);
    });
}

void AttachedCollisionObject::SetRadius(float radius)
{
    float* stored = nullptr;
    switch (m_shape.kind) {
    case ShapeDescKind::Sphere: stored = &m_shape.params.sphere.radius; break;
    case ShapeDescKind::Capsule: stored = &m_shape.params.capsule.radius; break;
    case ShapeDescKind::Cylinder: stored = &m_shape.params.cylinder.radius; break;
    default: return;
    }
    if (StoreChangedSize(stored, radius)) {
        m_flags |= kRebuildPending;
    }
}

void AttachedCollisionObject::SetCapsuleHalfHeight(float halfLength)
{
    if (m_shape.kind == ShapeDescKind::Capsule && StoreChangedSize(&m_shape.params.capsule.halfLength, halfLength)) {
        m_flags |= kRebuildPending;
    }
}

bool AttachedCollisionObject::IsOrHolds(const AttachedCollisionObject* object) const
{
    if (object == this)
        return true;
    bool found = false;
    ForEachChild([&](const ChildEntry& entry) { found = found || entry.child->IsOrHolds(object); });
    return found;
}

uint64_t AttachedCollisionObject::AttachChild(AttachedCollisionObject* child, const Vector3& offset)
{
    // A child that is this object or holds it would make the hierarchy a loop: every move,
    // layer change and commit would recurse without end.
    if (child == nullptr || child->IsOrHolds(this))
        return 0;
    if (m_children2 == nullptr) {
        m_children2 = new (std::nothrow) ChildList;
        if (m_children2 == nullptr)
            return 0;
    }
    if (m_children2->count >= kChildListCapacity)
        return 0;
    ChildEntry& entry = m_children2->entries[m_children2->count++];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            entry.rotation[r][c] = r == c ? 1.0f : 0.0f;
    entry.translation = offset;
    entry.child = child;
    child->AddRef();
    child->m_flags |= kIsChild;
    CopyActivationLayers(*child, *this);
    return child->GetObjectId();
}

void AttachedCollisionObject::RemoveChildEntry(uint32_t list, uint32_t index)
{
    ChildList* children = ListOf(list);
    if (children == nullptr || index >= children->count)
        return;
    AttachedCollisionObject* child = children->entries[index].child;
    for (uint32_t i = index + 1; i < children->count; ++i)
        children->entries[i - 1] = children->entries[i];
    --children->count;
    if (child != nullptr)
        child->Release();
}

uint32_t AttachedCollisionObject::GetChildCount(uint32_t list) const
{
    const ChildList* children = ListOf(list);
    return children != nullptr ? children->count : 0;
}

AttachedCollisionObject* AttachedCollisionObject::GetChild(uint32_t list, uint32_t index) const
{
    const ChildList* children = ListOf(list);
    return children != nullptr && index < children->count ? children->entries[index].child : nullptr;
}

bool AttachedCollisionObject::OnActivationLayerChanged(uint32_t layer, bool enabled)
{
    if ((m_flags & kCreatePending) != 0) {
        const uint32_t flags = GetActivationFlags();
        SetActivationFlags(IsWantedInSimulation() ? (flags | kInSimulation) : (flags & ~kInSimulation));
    }
    ForEachChild([&](const ChildEntry& entry) { entry.child->SetLayerEnabled(layer, enabled); });
    return true;
}

void AttachedCollisionObject::OnAlwaysActiveChanged(bool alwaysActive)
{
    ForEachChild([&](const ChildEntry& entry) {
        AttachedCollisionObject* child = entry.child;
        const uint32_t flags = child->GetActivationFlags();
        child->SetActivationFlags(alwaysActive ? (flags | kAlwaysActive) : (flags & ~kAlwaysActive));
        child->OnAlwaysActiveChanged(alwaysActive);
    });
}

void AttachedCollisionObject::OnScaleChanged()
{
    m_flags |= kRebuildPending;
    ForEachChild([&](const ChildEntry& entry) { entry.child->SetScale(GetScale()); });
}
