#pragma once
// What action motions ask of their character and its surroundings: its character, body,
// behaviour-module and attachment components, its vertical-motion record and movement lock, and
// the collision queries. The entity layer installs one implementation (SetActionMotionWorld);
// without one every character counts as gone and motions finish at once. Every question names
// the entity by id and answers "gone" for an entity or component that no longer exists. Main
// thread.
#include <cstdint>

#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

class ActionMotionWorld {
public:
    // Character flag bits the motions set or read (a 64-bit word).
    static constexpr uint64_t kFlagAirborne = 1ull << 0;
    static constexpr uint64_t kFlagDirectVertical = 0x400;
    static constexpr uint64_t kFlagOtherStance = 0x800;
    static constexpr uint64_t kFlagLaunched = 1ull << 35;

    virtual ~ActionMotionWorld() = default;

    virtual bool HasCharacter(uint32_t entity) = 0;
    virtual bool HasBody(uint32_t entity) = 0;
    virtual bool GetPosition(uint32_t entity, WorldPosition* out) = 0;
    virtual float GetYaw(uint32_t entity) = 0;
    virtual void GetFlatForward(uint32_t entity, Vector3* out) = 0;
    virtual void SetTargetYaw(uint32_t entity, float yaw) = 0;
    virtual uint64_t GetCharacterFlags(uint32_t entity) = 0;
    virtual void SetCharacterFlags(uint32_t entity, uint64_t mask, bool on) = 0;

    // Falling as the character component says (its direct flag when flag 0x400 is set).
    virtual bool IsFalling(uint32_t entity) = 0;
    virtual bool IsVerticalMotionEnabled(uint32_t entity) = 0;
    virtual float GetHeightAboveGround(uint32_t entity) = 0;
    // The body's vertical velocity v and the two values f and c the ground snap compares.
    virtual bool GetGroundSnapValues(uint32_t entity, float* f, float* v, float* c) = 0;

    // The vertical-motion record: gravity (value and mode), its default, the vertical speed,
    // block bit 6 (held in the air), the downward flag, and the gravity factor of its row.
    virtual void SetGravity(uint32_t entity, float value, uint32_t mode) = 0;
    virtual void RestoreGravity(uint32_t entity) = 0;
    virtual uint32_t GetGravityMode(uint32_t entity) = 0;
    virtual float GetGravityFactor(uint32_t entity) = 0;
    virtual float GetGravityValue(uint32_t entity) = 0;
    virtual float GetVerticalSpeed(uint32_t entity) = 0;
    virtual void SetVerticalSpeed(uint32_t entity, float speed) = 0;
    virtual void SetDownward(uint32_t entity, bool on) = 0;
    virtual void SetHeldInAir(uint32_t entity, bool on) = 0;
    virtual void EnableMovementLock(uint32_t entity) = 0;
    // A reference point of the body, relative to the character, that a launch's displacement is
    // corrected against.
    virtual bool GetBodyReferencePoint(uint32_t entity, Vector3* out) = 0;
    // The body's physics character: move mode 2, and its displacement threshold.
    virtual bool IsInMoveModeTwo(uint32_t entity, float* threshold) = 0;

    // Leap: the two ids of the first behaviour module's row; player ability set 6's flag byte;
    // the ability level; the radius of the entity's own target point; the player controller's
    // record word compared with the recorded ids; a downward ray (layer mask 1).
    virtual bool GetBehaviourModuleIds(uint32_t entity, uint32_t* first, uint32_t* second) = 0;
    virtual void SetAbilitySetFlag(uint8_t value) = 0;
    virtual uint32_t GetAbilityLevel(uint32_t ability) = 0;
    virtual float GetOwnTargetRadius(uint32_t entity) = 0;
    virtual uint32_t GetControllerRecordWord() = 0;
    virtual bool CastRay(const WorldPosition& start, const Vector3& delta, WorldPosition* hit) = 0;

    // The shared random state: a float in [0, 1).
    virtual float RandomUnit() = 0;
    // The game frame clock's frame seconds.
    virtual float FrameSeconds() = 0;
};

ActionMotionWorld* GetActionMotionWorld();
void SetActionMotionWorld(ActionMotionWorld* world);
