#pragma once
// RigidBodyComponent (component type 8): lets the physics world drive an entity through one or
// more multi-part bodies, held in creation order. Its frame update keeps each body's physics on
// (layer 16) only within the party's reach, lets a bone-bound body go after five seconds, and
// destroys the entity once it has drifted too far from its placed object (or its spawn place).
// Impacts sound only from the impact row's threshold and after the first second. Made with the
// entity by its manager's pool; main thread. The velocities may also be read and written by job
// workers (characters pushing the object), several at once: they go through the velocity lock.
#include <cstdint>

#include "entity/core/Component.h"
#include "host/sync/CriticalSection.h"
#include "physics/ShapeDesc.h"
#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

class BodyInterfaceHolder;
class MultiPartBody;

// One shaped part of a body as its owner describes it: shape, offset and rotation (Euler angles)
// relative to the body, at the entity's scale 1.
struct RigidBodyPartDesc {
    ShapeDesc shape;
    Vector3 offset;
    Vector3 rotation;
};

class RigidBodyComponent final : public TypedComponent<RigidBodyComponent> {
public:
    static constexpr uint32_t kMaxBodies = 16;
    // The layer the frame update switches by the party's reach.
    static constexpr uint32_t kActivationLayer = 16;
    // Horizontal drift past which the entity is destroyed (with far range: the far limit).
    static constexpr float kDriftLimit = 8.0f;
    static constexpr float kFarDriftLimit = 100.0f;
    // The placed object's flag set when its entity drifted away.
    static constexpr uint32_t kDriftedObjectFlag = 0x40;
    // Impacts are silent before this age; bone-bound bodies are let go at the second age.
    static constexpr float kImpactDelay = 1.0f;
    static constexpr float kBoneBindingLife = 5.0f;
    // Data table of impact sounds: column 2 holds the smallest impulse that sounds.
    static constexpr uint32_t kImpactTable = 673;

    RigidBodyComponent() = default;
    ~RigidBodyComponent() override;
    RigidBodyComponent(const RigidBodyComponent&) = delete;
    RigidBodyComponent& operator=(const RigidBodyComponent&) = delete;

    // Records the spawn place.
    bool Initialize(const ComponentBuildContext& context) override;
    void Shutdown(Entity* entity) override;
    // State bits 0, 3 and 9 switch layers 1, 11 and 14 of every body.
    void OnEntityStateBit(const EntityStateChange& change) override;
    // Every body takes the scale (mode 2 is ignored).
    void OnScaleChanged(int32_t mode, float scale) override;

    // A body of the collision query manager for the entity: scaled by the entity's scale, turned
    // by `rotation` then the entity's rotation, placed at the entity's place plus the turned and
    // scaled offset, with at most the first 8 parts (their offsets scaled); held like AddBody.
    // Null without a manager or when the body cannot be made.
    MultiPartBody* CreateBody(const ShapeDesc& shape, const Vector3& attachPoint, const Vector3& offset,
                              const Vector3& rotation, const RigidBodyPartDesc* parts, uint32_t partCount);
    // Holds the body (one reference) with the layers switched off so far; false when the list is
    // full or the body is null.
    bool AddBody(MultiPartBody* body);
    void RemoveAllBodies();
    uint32_t GetBodyCount() const { return m_bodyCount; }
    MultiPartBody* GetBody(uint32_t index) const { return index < m_bodyCount ? m_bodies[index] : nullptr; }
    // Layer 0 to 18 of every body, now and for bodies added later.
    void SetLayerEnabled(uint32_t layer, bool enabled);
    uint32_t GetDisabledLayers() const { return m_disabledLayers; }
    // The body drives a bone of another entity until the component is five seconds old.
    void MarkBoneBound(MultiPartBody* body);
    // Both velocities written into every body (under the velocity lock).
    void SetVelocities(const Vector3& linear, const Vector3& angular);
    // The mean of the bodies' velocities; both zero without bodies (under the velocity lock).
    void GetAverageVelocities(Vector3* linear, Vector3* angular) const;
    // Held (it may be entered again by the same thread) to read the velocities, decide and write
    // them as one step.
    host::CriticalSection& GetVelocityLock() const { return m_velocityLock; }

    // Whether an impact of `impulse` sounds: the component is a second old and the impact row
    // exists with a threshold not above the impulse.
    bool ShouldPlayImpactSound(float impulse) const;
    // The frame update with the controlled character's place and the activation radius.
    void Update(float seconds, const WorldPosition& player, float radius);

    uint32_t rowId = 0;  // row of data table 660 (0: none)
    int32_t impactRowId = 0;
    float age = 0.0f;
    bool farRange = false;
    bool alwaysActive = false;
    WorldPosition spawnPosition;

private:
    // True when the entity drifted too far and was destroyed.
    bool CheckDrift();
    void RemoveBody(uint32_t index);

    BodyInterfaceHolder* m_group = nullptr;
    MultiPartBody* m_bodies[kMaxBodies] = {};
    Vector3 m_attachPoints[kMaxBodies];
    bool m_boneBound[kMaxBodies] = {};
    uint32_t m_bodyCount = 0;
    uint32_t m_disabledLayers = 0;
    mutable host::CriticalSection m_velocityLock;
};
