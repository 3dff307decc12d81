#include "physics/DeferredBody.h"

#include "physics/CollisionQueryManager.h"
#include "physics/HeightSampleSource.h"
#include "physics/PhysicsBodyInterface.h"
#include "physics/ShapeDescs.h"
#include "platform/memory/AllocationCalls.h"

bool DeferredBody::Setup(const ShapeDesc& shape, const ShapeChildProperties& defaults, float mass,
                         const WorldPosition& position, const Vector3& rotation)
{
    return SetupWithParts(shape, defaults, nullptr, 0, mass, position, rotation, false);
}

bool DeferredBody::SetupWithParts(const ShapeDesc& shape, const ShapeChildProperties& defaults,
                                  const void* const* parts, uint32_t count, float mass, const WorldPosition& position,
                                  const Vector3& rotation, bool defaultFilter)
{
    m_shape = shape;
    m_defaults = defaults;
    m_partCount = parts != nullptr ? (count < kMaxParts ? count : kMaxParts) : 0;
    for (uint32_t i = 0; i < kMaxParts; ++i)
        m_parts[i] = i < m_partCount ? parts[i] : nullptr;
    m_mass = mass;
    m_position = position;
    m_rotation = rotation;
    m_flags |= kCreatePending | kListenerNotified;
    m_flags = defaultFilter ? (m_flags | kDefaultFilterForParts) : (m_flags & ~kDefaultFilterForParts);
    return true;
}

void DeferredBody::MoveTo(const WorldPosition& position, const Vector3& rotation)
{
    m_position = position;
    m_rotation = rotation;
    m_flags |= kMovePending;
    NotifyChange();
}

void DeferredBody::NotifyChange()
{
    if ((m_flags & kListenerNotified) != 0)
        return;
    if (m_listener != nullptr)
        m_listener->MarkDirty(this);
    m_flags |= kListenerNotified;
}

bool DeferredBody::OnActivationLayerChanged(uint32_t, bool)
{
    NotifyChange();
    return true;
}

void DeferredBody::OnAlwaysActiveChanged(bool) { NotifyChange(); }

void DeferredBody::OnScaleChanged()
{
    m_flags |= kRebuildPending;
    NotifyChange();
}

void DeferredBody::OnFinalRelease()
{
    if (m_shape.kind == ShapeDescKind::Compound)
        m_shape.FreeCompoundArrays(false);
    if (m_listener != nullptr)
        m_listener->Forget(this);
    if (PhysicsBodyInterface* bodies = GetBodyInterface())
        bodies->RemoveBody(GetBodyKey());
}

void DeferredBody::Sync(const CollisionQueryRunner& runner, bool reset)
{
    PhysicsBodyInterface* bodies = GetBodyInterface();
    if (m_flags != 0) {
        const Vector3 at = runner.ToPhysicsSpace(m_position);
        if ((m_flags & (kCreatePending | kRebuildPending)) != 0) {
            if ((m_flags & kCreatePending) == 0 && bodies != nullptr)
                bodies->RemoveBody(GetBodyKey());
            CreateBody(at);
            // A new body goes in or stays out of the world as its layers say now: the
            // activation that follows has nothing to change.
            const uint32_t activation = GetActivationFlags();
            SetActivationFlags(IsWantedInSimulation() ? (activation | kInSimulation) : (activation & ~kInSimulation));
            m_flags &= ~(kCreatePending | kRebuildPending);
        } else if ((m_flags & kMovePending) != 0) {
            if (bodies != nullptr) {
                bodies->SetBodyTransform(GetBodyKey(), at, m_rotation, reset ? 1 : 0);
                bodies->RequestSupportCheck(GetBodyKey());
            }
            m_flags &= ~kMovePending;
        }
    }
    UpdateActivation();
    m_flags &= ~kListenerNotified;
}

bool DeferredBody::CreateBody(const Vector3& at)
{
    PhysicsBodyInterface* bodies = GetBodyInterface();
    if (bodies == nullptr)
        return false;
    const float s = GetScale();
    BodyShapeDesc desc = MakePlacedBodyDesc(1, at, m_rotation, m_mass, IsWantedInSimulation());
    CollisionFilter filter = m_defaults.filter;
    CollisionFilter table[kMaxParts];
    const CustomPartTable parts{m_parts, m_partCount, (m_flags & kDefaultFilterForParts) != 0};
    if (m_shape.kind == ShapeDescKind::Compound) {
        desc.kind = BodyShapeDesc::kCompound;
        desc.params.compound.children = m_shape.BodyChildren();
        desc.params.compound.childCount = m_shape.params.compound.count;
        desc.surfaceAttribute = 255;
    } else if (FillBodyShape(m_shape, s, parts, table, &filter, &desc)) {
        if (m_shape.kind == ShapeDescKind::Custom || m_shape.kind == ShapeDescKind::HeightField)
            desc.mass = kDefaultMass;
    } else {
        // Walls and the kinds without a body make nothing and count as made.
        return true;
    }
    const bool made = bodies->AddBody(GetBodyKey(), filter, desc);
    if (m_shape.kind == ShapeDescKind::Compound) {
        // The kit has its children now; the property records stay for the child answers.
        FreeMemory(m_shape.params.compound.children);
        m_shape.params.compound.children = nullptr;
    }
    return made;
}

const CollisionPartRecord* DeferredBody::PartRecord(uint32_t child) const
{
    return child < m_partCount && child < kMaxParts ? static_cast<const CollisionPartRecord*>(m_parts[child]) : nullptr;
}

const ShapeChildProperties* DeferredBody::CompoundProperties(uint32_t child) const
{
    if (m_shape.kind != ShapeDescKind::Compound || m_shape.params.compound.properties == nullptr ||
        child >= static_cast<uint32_t>(m_shape.params.compound.count))
        return nullptr;
    return &m_shape.params.compound.properties[child];
}

CollisionFilter DeferredBody::GetChildFilter(uint32_t child) const
{
    if (m_shape.kind == ShapeDescKind::Custom) {
        CollisionFilter filter = m_defaults.filter;
        if (const CollisionPartRecord* part = PartRecord(child))
            CollisionFilter::FromTable(filter, static_cast<uint32_t>(part->filterRow));
        else if (m_partCount != 0)
            return m_defaults.filter;
        return MaskCustomFilter(filter, m_shape.params.custom.flags);
    }
    const ShapeChildProperties* properties = CompoundProperties(child);
    return properties != nullptr ? properties->filter : m_defaults.filter;
}

uint32_t DeferredBody::GetChildSurfaceId(uint32_t child) const
{
    if (const CollisionPartRecord* part = m_shape.kind == ShapeDescKind::Custom ? PartRecord(child) : nullptr)
        return part->surfaceId;
    if (m_shape.kind == ShapeDescKind::HeightField && m_shape.params.heightField.source != nullptr)
        return m_shape.params.heightField.source->GetSurfaceId(child);
    const ShapeChildProperties* properties = CompoundProperties(child);
    return properties != nullptr ? properties->surfaceId : m_defaults.surfaceId;
}

float DeferredBody::GetChildSurfaceValue(uint32_t child) const
{
    if (const CollisionPartRecord* part = m_shape.kind == ShapeDescKind::Custom ? PartRecord(child) : nullptr)
        return part->surfaceValue;
    if (m_shape.kind == ShapeDescKind::HeightField && m_shape.params.heightField.source != nullptr)
        return m_shape.params.heightField.source->GetSurfaceValue(child);
    const ShapeChildProperties* properties = CompoundProperties(child);
    return properties != nullptr ? properties->surfaceValue : m_defaults.surfaceValue;
}

uint32_t DeferredBody::GetChildSurfaceColour(uint32_t child) const
{
    if (const CollisionPartRecord* part = m_shape.kind == ShapeDescKind::Custom ? PartRecord(child) : nullptr)
        return part->surfaceColour;
    if (m_shape.kind == ShapeDescKind::HeightField && m_shape.params.heightField.source != nullptr)
        return m_shape.params.heightField.source->GetSurfaceColour(child);
    const ShapeChildProperties* properties = CompoundProperties(child);
    return properties != nullptr ? properties->surfaceColour : m_defaults.surfaceColour;
}

uint64_t DeferredBody::GetChildUserValue(uint32_t child) const
{
    if (const CollisionPartRecord* part = m_shape.kind == ShapeDescKind::Custom ? PartRecord(child) : nullptr)
        return (m_shape.params.custom.flags & kCustomShapeMarkParts) != 0 ? (part->userValue | 0x100) : part->userValue;
    const ShapeChildProperties* properties = CompoundProperties(child);
    return properties != nullptr ? properties->userValue : m_defaults.userValue;
}
