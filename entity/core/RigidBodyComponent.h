#pragma once
// RigidBodyComponent (component type 8): lets the physics world drive an entity through one or
// more rigid bodies, held in creation order. So far it holds the bodies and their velocities
// and the row of the entity's push limits (data table 660); activation near the party, impact
// sounds and bone binding fill it in. Made with the entity by its manager's pool; main thread.
// The velocities may also be read and written by job workers (characters pushing the object),
// several at once: they go through the velocity lock.
#include <cstdint>

#include "entity/core/Component.h"
#include "host/sync/CriticalSection.h"
#include "platform/core/Vector3.h"

class RigidBody;

class RigidBodyComponent final : public TypedComponent<RigidBodyComponent> {
public:
    static constexpr uint32_t kMaxBodies = 16;

    RigidBodyComponent() = default;
    ~RigidBodyComponent() override;
    RigidBodyComponent(const RigidBodyComponent&) = delete;
    RigidBodyComponent& operator=(const RigidBodyComponent&) = delete;

    void Shutdown(Entity* entity) override;

    // Holds the body (one reference); false when the list is full or the body is null.
    bool AddBody(RigidBody* body);
    void RemoveAllBodies();
    uint32_t GetBodyCount() const { return m_bodyCount; }
    RigidBody* GetBody(uint32_t index) const { return index < m_bodyCount ? m_bodies[index] : nullptr; }
    // Both velocities written into every body (under the velocity lock).
    void SetVelocities(const Vector3& linear, const Vector3& angular);
    // The mean of the bodies' velocities; both zero without bodies (under the velocity lock).
    void GetAverageVelocities(Vector3* linear, Vector3* angular) const;
    // Held (it may be entered again by the same thread) to read the velocities, decide and write
    // them as one step.
    host::CriticalSection& GetVelocityLock() const { return m_velocityLock; }

    uint32_t rowId = 0;  // row of data table 660 (0: none)

private:
    RigidBody* m_bodies[kMaxBodies] = {};
    uint32_t m_bodyCount = 0;
    mutable host::CriticalSection m_velocityLock;
};
