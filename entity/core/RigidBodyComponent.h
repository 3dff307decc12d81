#pragma once
// RigidBodyComponent (component type 8): lets the physics world drive an entity through one or
// more rigid bodies, held in creation order. So far it holds the bodies and their velocities
// and the row of the entity's push limits (data table 660); activation near the party, impact
// sounds and bone binding fill it in. Made with the entity by its manager's pool; main thread,
// and job workers that set velocities of bodies nothing else touches then.
#include <cstdint>

#include "entity/core/Component.h"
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
    // Both velocities written into every body.
    void SetVelocities(const Vector3& linear, const Vector3& angular);
    // The mean of the bodies' velocities; both zero without bodies.
    void GetAverageVelocities(Vector3* linear, Vector3* angular) const;

    uint32_t rowId = 0;  // row of data table 660 (0: none)

private:
    RigidBody* m_bodies[kMaxBodies] = {};
    uint32_t m_bodyCount = 0;
};
