#include "physics/AttachedCollisionObject.h"

#include <cmath>

namespace {

constexpr float kRadiusEpsilon = 1.1920929e-7f;

}  // namespace

bool AttachedCollisionObject::Setup(const ShapeDesc& shape, const WorldPosition& position, const Vector3& rotation)
{
    m_shape = shape;
    m_previous = position;
    m_position = position;
    m_rotation = rotation;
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
    m_flags |= kMovedByParent;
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
    if (std::fabs(*stored - radius) > kRadiusEpsilon) {
        *stored = radius;
        m_flags |= kRebuildPending;
    }
}
