#pragma once
// AttachedCollisionObject: a collision volume that follows something moving every frame (a limb,
// a weapon, a carried prop): its shape, where it was at the last sync and where it is now, and its
// rotation. The owner record's link kind is the volume's kind number (what the volume is used
// for) and its link target the user that kind gives it. Reference counted; made for an entity's
// attached-object component, read by the components it is registered with. Placed on the main
// thread; read by job workers while nothing moves it.
#include <cstdint>

#include "physics/CollisionBody.h"
#include "physics/ShapeDesc.h"
#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

class AttachedCollisionObject : public CollisionBody {
public:
    static constexpr int32_t kObjectKind = 1;
    // Flag bits.
    static constexpr uint32_t kCreatePending = 0x2;
    static constexpr uint32_t kRebuildPending = 0x4;
    static constexpr uint32_t kSetUp = 0x80;
    static constexpr uint32_t kMovedByParent = 0x100;
    // Activation flag bit: the volume keeps pushing while a layer of it is switched off.
    static constexpr uint32_t kPushesWhileDisabled = 0x2;

    AttachedCollisionObject() : CollisionBody(kObjectKind) {}

    // Takes the shape, places the volume (previous and current place alike) and marks it for
    // creation. Always true.
    bool Setup(const ShapeDesc& shape, const WorldPosition& position, const Vector3& rotation);
    // The first placement also sets the previous place.
    void SetTransform(const WorldPosition& position, const Vector3& rotation);
    // Sphere, capsule and cylinder only; a change within the float epsilon is ignored.
    void SetRadius(float radius);

    // The kind number the volume was made for and the user that kind gives it.
    int32_t GetVolumeKind() const { return Owner().linkKind; }
    void SetVolumeKind(int32_t kind, void* user)
    {
        Owner().linkKind = kind;
        Owner().linkTarget = user;
    }
    // A switched-off volume has a layer off and does not push while disabled.
    bool IsSwitchedOff() const { return GetDisabledLayers() != 0 && (GetActivationFlags() & kPushesWhileDisabled) == 0; }

    const ShapeDesc& GetShape() const { return m_shape; }
    const WorldPosition& GetWorldPosition() const { return m_position; }
    const WorldPosition& GetPreviousPosition() const { return m_previous; }
    const Vector3& GetRotation() const { return m_rotation; }
    uint32_t GetFlags() const { return m_flags; }

private:
    ShapeDesc m_shape;
    WorldPosition m_previous;
    WorldPosition m_position;
    Vector3 m_rotation;
    uint32_t m_flags = 0;
};
