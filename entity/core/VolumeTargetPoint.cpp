#include "entity/core/VolumeTargetPoint.h"

#include "game/services/TargetPoint.h"
#include "game/services/TargetPointManager.h"
#include "physics/AttachedCollisionObject.h"
#include "physics/ShapeDesc.h"

uint32_t VolumeTargetSource::GetEntityId() const
{
    return m_volume.Owner().entityId;
}

const void* VolumeTargetSource::GetKey() const
{
    return &m_volume;
}

bool VolumeTargetSource::GetPointPosition(const char*, uint32_t, WorldPosition* out) const
{
    if (out == nullptr)
        return false;
    *out = m_volume.GetWorldPosition();
    return true;
}

float VolumeTargetSource::GetRadius() const
{
    return ShapeRadius(m_volume.GetShape());
}

void VolumeTargetSource::AddListener(uint32_t kind, TargetPoint* point)
{
    m_volume.SetVolumeKind(static_cast<int32_t>(kind), point);
}

float VolumeTargetSource::ShapeRadius(const ShapeDesc& shape)
{
    switch (shape.kind) {
    case ShapeDescKind::Sphere: return shape.params.sphere.radius;
    case ShapeDescKind::Capsule: return shape.params.capsule.radius;
    case ShapeDescKind::Cylinder: return shape.params.cylinder.radius;
    case ShapeDescKind::Sector: return shape.params.sector.radius;
    default: return 0.0f;
    }
}

TargetPoint* CreateVolumeTargetPoint(AttachedCollisionObject& volume, const char* name, uint32_t locator,
                                     int32_t kind)
{
    TargetPoint* point = g_targetPointManager != nullptr ? g_targetPointManager->Create() : nullptr;
    if (point == nullptr)
        return nullptr;
    VolumeTargetSource source(volume);
    point->BindToLocator(source, name, locator);
    volume.SetVolumeKind(kind, point);
    return point;
}
