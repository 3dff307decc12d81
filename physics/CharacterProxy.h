#pragma once
// CharacterProxy: the collision body of a character (object kind 4): its capsule's place,
// rotation and velocity as gameplay hands them over before the physics step, the flags that tell
// the physics side what to apply, a detail level, mass, slope limit and step height. The physics
// world reads it in its step and writes the place back; until a world exists nothing moves it.
// Reference counted; held by the character's attached-object component and its body component.
// Made by CollisionQueryManager::CreateCharacterProxy already in the manager's kind-4 live list,
// which syncs it before every physics step and reads it back after it; it leaves the list, and
// its body the world, when its last reference goes.
#include <cstdint>

#include "physics/CollisionBody.h"
#include "physics/CollisionFilter.h"
#include "physics/ShapeDesc.h"
#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

struct BodyShapeDesc;
struct CollisionQueryRunner;

class CharacterProxy : public CollisionBody {
public:
    // Flag bits.
    static constexpr uint32_t kCreatePending = 0x1;
    static constexpr uint32_t kTeleportPending = 0x2;  // the place was set: move the body there
    static constexpr uint32_t kFilterChanged = 0x4;
    static constexpr uint32_t kRebuildPending = 0x8;   // controller parameters changed
    static constexpr uint32_t kKeyframedChanged = 0x10;
    static constexpr uint32_t kControllerModeChanged = 0x20;
    static constexpr uint32_t kKeyframed = 0x40;        // the body is keyframed while set
    static constexpr uint32_t kControllerModeOff = 0x80;  // the mode handed over is 1 while clear
    static constexpr uint32_t kRebase = 0x100;
    static constexpr uint32_t kSyncedThisFrame = 0x200;
    static constexpr uint32_t kRebuildWithoutTeleport = 0x400;

    // Owner kinds of the owner record's link.
    static constexpr int32_t kOwnerCharacterBody = 16;

    CharacterProxy() : CollisionBody(4) {}

    // Places the body at once (the physics side moves it in its next step).
    void SetPlace(const WorldPosition& place, const Vector3& angles)
    {
        position = place;
        rotation = angles;
        flags |= kTeleportPending;
    }
    // The collision filter by the body's switches: third set: row 74 of the filter table; else
    // second: row 72 and a rebuild without teleport; else first: row 61; else row 58. The
    // filter and controller parameters are sent again.
    void SetFilterPreset(bool first, bool second, bool third)
    {
        const uint32_t row = third ? 74 : second ? 72 : first ? 61 : 58;
        CollisionFilter::FromTable(filter, row);
        if (!third && second)
            flags |= kRebuildWithoutTeleport;
        flags |= kFilterChanged | kRebuildPending;
    }
    // Switches the body keyframed or back (sent at the next sync).
    void SetKeyframed(bool keyframed)
    {
        flags = (keyframed ? (flags | kKeyframed) : (flags & ~kKeyframed)) | kKeyframedChanged;
    }
    // The controller mode: on hands mode 1 to the physics side at the next sync, off mode 0.
    void SetControllerMode(bool on)
    {
        flags = (on ? (flags & ~kControllerModeOff) : (flags | kControllerModeOff)) | kControllerModeChanged;
    }
    // The pass before the physics step: creates the controller body, teleports, rebuilds or
    // refilters it as the flags ask, hands over level and velocity, follows the layers in or out
    // of the world and sends changed switches; marks the proxy synced this frame.
    void Sync(const CollisionQueryRunner& runner);
    // After the step, only for a proxy synced this frame whose body is in the world: the place
    // (less the scaled shape offset), rotation and linear velocity the physics computed.
    void ReadBack(const CollisionQueryRunner& runner);
    // The top of the shape: the place raised by the radius (sphere) or radius + half length
    // (capsule), else the place itself, in the same sector.
    WorldPosition GetTopPosition() const;
    // Whether the controller stands on something; true when the physics side cannot say.
    bool IsSupported() const;
    // The controller body's description at `at` (the radius at least 0.03).
    BodyShapeDesc MakeBodyDesc(const Vector3& at) const;
    CollisionFilter GetChildFilter(uint32_t) const override { return filter; }

    // Whether the physics world holds the body and keeps it moving; true without a world.
    bool IsActive() const { return active; }
    const WorldPosition& GetWorldPosition() const override { return position; }
    const ShapeDesc& GetShape() const override { return shape; }

    WorldPosition position;
    Vector3 rotation;
    ShapeDesc shape;  // the body's shape (a capsule for characters), centred at position + shapeOffset
    Vector3 shapeOffset;
    Vector3 velocity;
    CollisionFilter filter;
    uint32_t flags = 0;
    int32_t level = 0;
    float mass = 100.0f;
    float slopeLimit = 45.5f;
    float stepHeight = 0.55f;
    int32_t moverKind = 0;
    bool active = true;
    // What the last physics step found under the body: any support, and whether that moves.
    bool supported = false;
    bool supportMoving = false;

protected:
    void OnScaleChanged() override { flags |= kRebuildPending; }
    bool OnActivationLayerChanged(uint32_t layer, bool enabled) override;
    void OnFinalRelease() override;
};
