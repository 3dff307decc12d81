#pragma once
// PhysicsBodyInterface: one gameplay owner's bodies in the two physics worlds, named by the
// owner's own 64-bit BodyKeys. It creates the kit bodies (world 0 for bodies, world 1 for
// attached parts), keeps the key-to-body maps through its BodyRegistry, and changes, moves,
// queries and removes the bodies; it may hold one CharacterController for a character, whose
// settings it stores and whose body other bodies can be attached to. Operations on a key that
// no world holds answer false (or their stated default) and change nothing.
//
// Made by PhysicsWorldSystem::CreateBodyInterface and destroyed by ReleaseBodyInterface, which
// destroys every body it made. One owner uses it from one thread at a time; every operation
// that reads a kit body holds the body's world shared and every one that creates or changes a
// body holds it exclusively, so workers may cast in the worlds meanwhile. The contact reports
// run inside the world's step.
#include "physics/BodyContactReport.h"
#include "physics/BodyRegistry.h"
#include "physics/CollisionFilter.h"
#include "platform/core/Matrix44.h"
#include "platform/core/Vector3.h"

#include <cstdint>

namespace kit {
struct BodyTransform;
class Writer;
}  // namespace kit
class CharacterController;
class PhysicsWorldSystem;
class ShapeBuilder;
struct BodyShapeDesc;
struct PartShapeDesc;
struct PenetrationList;
struct SupportInfo;

// A contact query of a body: its key, the layers to look in and the variant (1: every body in
// the box is tested on its own; other: the per-hit query).
struct BodyContactQuery {
    BodyKey key = 0;
    LayerMask mask = 0;
    uint8_t variant = 0;
};

class PhysicsBodyInterface {
public:
    static constexpr int32_t kDynamicWorld = 0;
    static constexpr int32_t kPartWorld = 1;
    // The largest mass a body may be given.
    static constexpr float kMaxMass = 91666661376.0f;
    // The smallest mover radius of a character.
    static constexpr float kMinMoverRadius = 0.03f;

    PhysicsBodyInterface(PhysicsWorldSystem* system, ShapeBuilder* builder);
    // Destroys the controller and every body of both worlds, one world at a time.
    virtual ~PhysicsBodyInterface();
    PhysicsBodyInterface(const PhysicsBodyInterface&) = delete;
    PhysicsBodyInterface& operator=(const PhysicsBodyInterface&) = delete;

    virtual bool HasBody(BodyKey key);
    virtual bool RequestSupportCheck(BodyKey key);
    // A body in world 0, or for a character proxy (kind 9) the controller. False for a mass
    // above kMaxMass (or not a number), a mover radius below kMinMoverRadius, a shape that
    // cannot be built, or a key already present.
    virtual bool AddBody(BodyKey key, CollisionFilter filter, const BodyShapeDesc& desc);
    virtual bool ReconfigureController(BodyKey key, const CollisionFilter& filter, const BodyShapeDesc& desc,
                                       const Vector3& position, const Vector3& rotation);
    virtual bool SetControllerFilter(BodyKey key, const CollisionFilter& filter);
    // New shape and mass (and motion type unless keyframed); true when the shape was made.
    virtual bool SetBodyShape(BodyKey key, const CollisionFilter& filter, const BodyShapeDesc& desc);
    // A part body in world 1 that never joins body pairs; added when the description says so.
    virtual bool AddPartBody(BodyKey key, const CollisionFilter& filter, const PartShapeDesc& desc);
    // Bodies of the mask's world that the key's body penetrates (itself excluded).
    virtual bool CollectOverlapOwners(BodyKey key, LayerMask mask, PenetrationList* owners);
    virtual bool CollectContacts(BodyKey key, LayerMask mask, PenetrationList* contacts);
    virtual bool CollectContactsBy(const BodyContactQuery& query, PenetrationList* contacts);
    // Out of the world (velocities zeroed unless static); false when it was not in the world.
    virtual bool RemoveFromWorld(BodyKey key);
    virtual bool AddToWorld(BodyKey key);
    // *out = 1 while in its world, else 0 (also for a missing key); always true.
    virtual bool IsInWorld(BodyKey key, uint8_t* out);
    // Destroys the body (and the controller, for the controller's body) and forgets the key.
    virtual bool RemoveBody(BodyKey key);
    virtual bool SetControllerMode(BodyKey key, uint8_t mode);
    virtual bool GetControllerMode(BodyKey key, uint8_t* out);
    virtual bool SetKeyframed(BodyKey key, bool keyframed);
    virtual bool IsKeyframed(BodyKey key, bool* out);
    // False for a value below 2.9802322e-6 or another body than the controller's.
    virtual bool SetControllerTuning(BodyKey key, uint8_t keepGrounded, float value);
    virtual bool GetControllerTuning(BodyKey key, uint8_t* keepGrounded, float* value);
    // Clamped to 0..4.
    virtual bool SetControllerLevel(BodyKey key, int32_t level);
    virtual bool GetControllerLevel(BodyKey key, int32_t* out);
    // The body becomes keyframed and follows the controller's body.
    virtual bool AttachToController(BodyKey key);
    virtual bool DetachFromController(BodyKey key);
    // Teleports: a rotation that is not orthonormal is refused and changes nothing.
    virtual bool SetBodyMatrix(BodyKey key, const Matrix44& matrix);
    virtual bool SetBodyTransform(BodyKey key, const Vector3& position, const Vector3& rotation, uint8_t reset);
    // The transform with the fourth element of every row 0; the identity and false when missing.
    virtual bool GetBodyMatrix(BodyKey key, Matrix44* out);
    virtual bool GetBodyPose(BodyKey key, Vector3* position, Vector3* rotation);
    virtual bool SetControllerFlag(BodyKey key, uint8_t flag);
    virtual uint8_t GetControllerFlag(BodyKey key);
    virtual bool ApplyImpulseAt(BodyKey key, const Vector3& impulse, const Vector3& point);
    virtual bool ApplyLinearImpulse(BodyKey key, const Vector3& impulse);
    virtual bool ApplyAngularImpulse(BodyKey key, const Vector3& impulse);
    // The controller's body: its wanted velocity (and rising when linear y > 1.1920929e-7).
    virtual bool SetVelocity(BodyKey key, const Vector3& linear, const Vector3& angular);
    virtual bool GetVelocity(BodyKey key, Vector3* linear, Vector3* angular);
    virtual bool TeleportController(BodyKey key, const Vector3& position, const Vector3& rotation);
    virtual bool IsControllerSupported(BodyKey key, bool* out);
    virtual bool GetSupportInfo(BodyKey key, SupportInfo* out);
    // Reports the key's contacts to `callback`; with matchOther only those with the body whose
    // contact started last.
    virtual bool SetContactCallback(BodyKey key, ContactCallback callback, uint32_t value, uint8_t matchOther);
    virtual bool SetControllerBodyActive(bool active);

    CharacterController* Controller() const { return m_controller; }
    BodyRegistry& Registry() { return m_registry; }
    int32_t AttachedCount() const { return m_attachedCount; }

private:
    bool Find(BodyKey key, int64_t* body, int32_t* world) const { return m_registry.Find(key, body, world); }
    // Runs change(writer, body) on the key's changeable body under its world's write access;
    // false when there is none, else the change's answer.
    template <class Change>
    bool ChangeBody(BodyKey key, Change&& change);
    // The key's body transform under its world's read access.
    bool ReadTransform(BodyKey key, kit::BodyTransform* out) const;
    BodyEntry* EntryOf(BodyKey key);
    // Adds the key's body to its world or takes it out (velocities zeroed unless static); false
    // when it is already where it is asked to be.
    bool SetInWorld(BodyKey key, bool add);
    // The controller exists, the key is in the dynamic world and names the controller's body.
    bool IsControllerBody(BodyKey key) const;
    // Subscribes the contact report to the key's body; the caller holds the world exclusively.
    void SubscribeContacts(kit::Writer& writer, int64_t body);
    bool CollectPenetrationsOf(BodyKey key, LayerMask mask, PenetrationList* list, int kind);
    bool AddAttached(int64_t body);
    void RemoveAttached(int64_t body);
    void DestroyController();
    void DestroyWorldBodies(int32_t world);

    PhysicsWorldSystem* m_system;
    ShapeBuilder* m_builder;
    CharacterController* m_controller = nullptr;
    int64_t* m_attached = nullptr;
    int32_t m_attachedCount = 0;
    int32_t m_attachedCapacity = 0;
    BodyRegistry m_registry;
    BodyContactReport m_contacts;
};
