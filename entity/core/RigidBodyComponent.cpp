#include "entity/core/RigidBodyComponent.h"

#include "physics/RigidBody.h"

RigidBodyComponent::~RigidBodyComponent()
{
    RemoveAllBodies();
}

void RigidBodyComponent::Shutdown(Entity*)
{
    RemoveAllBodies();
}

bool RigidBodyComponent::AddBody(RigidBody* body)
{
    if (body == nullptr || m_bodyCount >= kMaxBodies) {
        return false;
    }
    body->AddRef();
    m_bodies[m_bodyCount++] = body;
    return true;
}

void RigidBodyComponent::RemoveAllBodies()
{
    for (uint32_t i = 0; i < m_bodyCount; ++i) {
        m_bodies[i]->Release();
        m_bodies[i] = nullptr;
    }
    m_bodyCount = 0;
}

void RigidBodyComponent::SetVelocities(const Vector3& linear, const Vector3& angular)
{
    host::CriticalSectionScope scope(m_velocityLock);
    for (uint32_t i = 0; i < m_bodyCount; ++i) {
        m_bodies[i]->linearVelocity = linear;
        m_bodies[i]->angularVelocity = angular;
    }
}

void RigidBodyComponent::GetAverageVelocities(Vector3* linear, Vector3* angular) const
{
    host::CriticalSectionScope scope(m_velocityLock);
    *linear = Vector3{};
    *angular = Vector3{};
    if (m_bodyCount == 0) {
        return;
    }
    for (uint32_t i = 0; i < m_bodyCount; ++i) {
        *linear = *linear + m_bodies[i]->linearVelocity;
        *angular = *angular + m_bodies[i]->angularVelocity;
    }
    const float scale = 1.0f / static_cast<float>(m_bodyCount);
    *linear = *linear * scale;
    *angular = *angular * scale;
}
