#pragma once
// MultiPartBody: a dynamic rigid body (object kind 3) whose place, rotation and velocities the
// physics computes: loose props, debris, thrown objects. Gameplay sets its shape (or up to 8
// shaped body parts for a compound), mass, place and velocities and raises the pending flags;
// the collision query manager syncs it before the physics step (create, rebuild, move, velocity)
// and reads the physics' answer back after it. Reference counted; made by
// CollisionQueryManager::CreateMultiPartBody already in the manager's kind-3 live list, which it
// leaves when its last reference goes (removing its body). Configured on the main thread or one
// job worker per owner; synced and read back by the manager, which do not overlap with that.
#include <cstdint>

#include "physics/CollisionBody.h"
#include "physics/ShapeDesc.h"
#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

struct CollisionQueryRunner;

class MultiPartBody : public CollisionBody {
public:
    static constexpr int32_t kObjectKind = 3;
    static constexpr uint32_t kMaxParts = 8;
    // Flag bits.
    static constexpr uint32_t kCreatePending = 0x1;
    static constexpr uint32_t kRebuildPending = 0x2;
    static constexpr uint32_t kMovePending = 0x4;
    static constexpr uint32_t kOutOfWorld = 0x8;  // taken out of the world; put back when wanted
    static constexpr uint32_t kRebase = 0x10;     // rebase the place into its sector after read-back
    // The filter row of a height field's body (combined with the default filter).
    static constexpr uint32_t kHeightFieldFilterRow = 4;

    // One shaped part of a compound body, at its place relative to the body.
    struct BodyPart {
        ShapeDesc shape;
        Vector3 localPosition;
        Vector3 localRotation;
    };

    MultiPartBody() : CollisionBody(kObjectKind) {}

    // Copies up to 8 caller-owned part records (kept as pointers, as a deferred body does).
    void SetPartRecords(const void* const* parts, uint32_t count);
    // Adds a body part for a compound shape; false (nothing kept) once 8 parts are held.
    bool AddBodyPart(const ShapeDesc& shape, const Vector3& localPosition, const Vector3& localRotation);
    // The pass before the physics step: creates the body (create pending), removes it for a
    // rebuild (created again at the next pass), or puts it back and moves it; then hands the
    // velocities over and follows the layers in or out of the world.
    void Sync(const CollisionQueryRunner& runner);
    // After the step: the physics' place, rotation and velocities, when the body is in the
    // world. A world that does not answer leaves them unchanged.
    void ReadBack(const CollisionQueryRunner& runner);

    bool Exists() const override { return (flags & kOutOfWorld) == 0; }
    const WorldPosition& GetWorldPosition() const override { return position; }
    const ShapeDesc& GetShape() const override { return shape; }
    CollisionFilter GetChildFilter(uint32_t) const override { return defaults.filter; }
    uint32_t GetChildSurfaceId(uint32_t) const override { return defaults.surfaceId; }
    float GetChildSurfaceValue(uint32_t) const override { return 0.0f; }
    uint32_t GetChildSurfaceColour(uint32_t) const override { return defaults.surfaceColour; }
    uint64_t GetChildUserValue(uint32_t) const override { return defaults.userValue; }
    uint32_t GetPartRecordCount() const { return m_partCount; }
    uint32_t GetBodyPartCount() const { return m_bodyPartCount; }
    const BodyPart& GetBodyPart(uint32_t index) const { return m_bodyParts[index < kMaxParts ? index : 0]; }

    ShapeDesc shape;
    ShapeChildProperties defaults;
    float mass = 100.0f;
    WorldPosition position;
    Vector3 rotation;
    Vector3 linearVelocity;
    Vector3 angularVelocity;
    uint32_t flags = 0;

protected:
    void OnFinalRelease() override;
    void OnScaleChanged() override { flags |= kRebuildPending; }

private:
    // Hands the body to the body interface; false when it was refused or the kind makes none.
    bool CreateBody(const Vector3& at);

    const void* m_parts[kMaxParts] = {};
    uint32_t m_partCount = 0;
    uint32_t m_bodyPartCount = 0;
    BodyPart m_bodyParts[kMaxParts];
};
