#pragma once
// CharacterController: the object that owns a character's body in the dynamic world for the
// PhysicsBodyInterface that represents the character. It keeps the character's shape
// description, filter word and movement settings that the interface stores (mode, tuning,
// level, flags, wanted velocity) and answers the support questions. This is the common base;
// the controller kinds derive from it and register a maker per kind, and the interface makes
// the kind that a character-proxy description names (no maker: no controller).
//
// Two kinds exist: 0 the MoverCharacterController (moved by the program's character mover) and
// 1 the RigidBodyCharacterController (a kit character body driven from the step signals).
//
// Made from the world allocator by CreateCharacterController, destroyed with
// DestroyCharacterController; owned by one interface and used from one thread at a time.
// ApplyFilter takes the world's exclusive lock itself; Reconfigure and Teleport run under the
// lock their caller holds.
#include "host/kit/kit_math.h"
#include "physics/BodyOwnerRecord.h"
#include "physics/CollisionFilter.h"
#include "physics/PhysicsModule.h"
#include "physics/ShapeDescs.h"
#include "platform/core/Vector3.h"
#include "platform/memory/AllocationCalls.h"

#include <cstdint>

namespace kit {
class Reader;
class Writer;
}  // namespace kit
class BodyRegistry;
class PhysicsWorldPair;
class ShapeBuilder;

// What the controller knows of the ground under the character.
struct SupportInfo {
    float point[3] = {0.0f, 0.0f, 0.0f};
    float normal[3] = {0.0f, 0.0f, 0.0f};
    float separation = 3.4028235e38f;  // the largest float: no ground
    uint32_t surfaceAttribute = 255;   // 255: no ground surface
    uint8_t supported = 0;
    // The ground's body and shape as the mover found them; null when none.
    const void* groundBody = nullptr;
    const void* groundShape = nullptr;
};

// Everything a controller is made from.
struct CharacterControllerRecord {
    BodyKey key = 0;
    PhysicsWorldPair* worlds = nullptr;
    ShapeBuilder* builder = nullptr;
    ShapeUserData userData = 0;
    BodyShapeDesc desc;
    uint64_t userValue = 0;
    BodyRegistry* registry = nullptr;
};

class CharacterController {
public:
    explicit CharacterController(const CharacterControllerRecord& record);
    virtual ~CharacterController() = default;
    CharacterController(const CharacterController&) = delete;
    CharacterController& operator=(const CharacterController&) = delete;

    // Clamps the description's slope limit into [10, 80.5] degrees and its step height into
    // [0.1, 10] and stores the world; a kind creates its body here. False makes the interface
    // drop it.
    virtual bool Attach(bool addToWorld, int32_t world);
    // Forgets key, registry and shape builder.
    virtual void Detach();
    virtual bool GetSupportInfo(SupportInfo* out);
    virtual bool RequestSupportCheck() { return true; }
    // The kind's part of Reconfigure, after the body has its new shape.
    virtual bool OnReconfigure(const BodyShapeDesc& desc);
    virtual bool IsSupported() { return true; }
    // The mover kind's own: install another mover (null: none), new mover parameters.
    virtual void ReplaceMover(class CharacterMover* mover) { (void)mover; }
    virtual bool SetMoverParams(const MoverParams& params)
    {
        (void)params;
        return true;
    }

    // Rebuilds the body's shape for a new filter word or a changed mode; true at once when
    // neither changed. Takes the world's exclusive lock while it changes the body.
    bool ApplyFilter(CollisionFilterWord word);
    // A new description and filter word: shape, mass and motion of the body, then Teleport.
    // The caller holds the world's exclusive lock.
    bool Reconfigure(CollisionFilterWord word, const BodyShapeDesc& desc, const Vector3& position,
                     const Vector3& rotation, kit::Writer& writer);
    // Moves the body so that its foot is at `foot`. With the small-move test a move shorter
    // than max(|position| / 1e6, 1e-4) leaves the position. The caller holds the lock.
    bool Teleport(const Vector3& foot, const Vector3& rotation, bool smallMoveTest, kit::Writer& writer);
    // The kit's velocity of a simulated body that is not keyframed, else the wanted velocity
    // (zero when keyframed); false when the body is not valid.
    bool GetVelocity(const kit::Reader& reader, kit::Vec4* out) const;
    // False when the body is not valid; *out = simulated and not keyframed.
    bool IsSimulated(const kit::Reader& reader, bool* out) const;
    // The foot (the body's position lowered by the vertical shape offset) and the Euler angles
    // of its rotation; false when the body has no transform.
    bool GetFootPose(const kit::Reader& reader, kit::Vec4* foot, Vector3* angles) const;
    // The description's mover parameters with the slope limit and step height clamped.
    MoverParams ClampedMoverParams() const;
    // Height of the body's origin (the shape's centre) above the foot.
    float VerticalShapeOffset() const;

    CollisionFilterWord FilterWord() const { return FilterWordOf(m_userData); }
    BodyKey Key() const { return m_key; }
    int64_t Body() const { return m_body; }
    int32_t World() const { return m_world; }
    const BodyShapeDesc& Description() const { return m_desc; }

    int64_t m_body = -1;
    float tuningValue = 0.5f;
    uint8_t keepGrounded = 0;
    int32_t level = 4;
    uint8_t mode = 1;
    uint8_t appliedMode = 1;
    uint8_t rising = 0;
    uint8_t followSupport = 0;
    kit::Vec4 wantedVelocity{0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t m_allocationSize = sizeof(CharacterController);

protected:
    PhysicsWorldPair* m_worlds;
    ShapeBuilder* m_builder;
    BodyRegistry* m_registry;
    BodyKey m_key;
    int32_t m_world = 0;
    ShapeUserData m_userData;
    BodyShapeDesc m_desc;
    uint64_t m_userValue;
};

// Constructs a controller kind in the world allocator (alignment 16), for the kinds' makers.
template <class Kind>
CharacterController* NewCharacterController(const CharacterControllerRecord& record)
{
    Kind* controller = NewWith<Kind>(GetPhysicsHeap(PhysicsHeap::World), 16, record);
    if (controller != nullptr)
        controller->m_allocationSize = sizeof(Kind);
    return controller;
}

using CharacterControllerMaker = CharacterController* (*)(const CharacterControllerRecord& record);
// Replaces the class of kind 0 (mover) or 1 (rigid body) for tests and tools; null restores it.
void SetCharacterControllerMaker(uint32_t kind, CharacterControllerMaker maker);
// The controller of the kind the description's mover parameters name (0 mover, 1 rigid body);
// null for another kind or no memory.
CharacterController* CreateCharacterController(const CharacterControllerRecord& record);
void DestroyCharacterController(CharacterController* controller);
