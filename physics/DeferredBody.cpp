#include "physics/DeferredBody.h"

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
    if (m_listener != nullptr)
        m_listener->Forget(this);
}
