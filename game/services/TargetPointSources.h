#pragma once
// What target points ask of the entity world: the entity layer installs one implementation in
// g_targetPointSources while it exists (target points live below the entity subsystems and reach
// entities only through it). Without it every entity-bound question answers "gone". Main thread
// and frame jobs (the queries only read).
#include <cstdint>

#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

class TargetPoint;

class TargetPointSources {
public:
    enum class LocatorResult { kNoComponent, kFound, kMissing };

    virtual bool EntityExists(uint32_t entity) const = 0;
    // Exists and is active.
    virtual bool IsEntityActive(uint32_t entity) const = 0;
    virtual bool GetEntityPosition(uint32_t entity, WorldPosition* out) const = 0;
    // The forward axis of the entity's scene-node rotation.
    virtual bool GetEntityForward(uint32_t entity, Vector3* out) const = 0;
    // The world position of one of the entity's locators.
    virtual LocatorResult GetLocatorPosition(uint32_t entity, uint32_t locator, WorldPosition* out) const = 0;
    // The current point (name, index) and radius of the attached object with `key` among the
    // entity's attached objects; false when the component or the object is missing.
    virtual bool GetAttachedObjectPoint(uint32_t entity, const void* key, const char* name, uint32_t index,
                                        WorldPosition* out, float* radius) const = 0;
    // The character's lock-on state group holds exactly one member, the lockable one.
    virtual bool HasLockableState(uint32_t entity) const = 0;
    // The camera or the player controller hides target marks now.
    virtual bool IsMarkingSuppressed() const = 0;
    // Any of the entity's state bits is set.
    virtual bool HasEntityStateBits(uint32_t entity) const = 0;
    // The target points the entity registered, in order; the count (the pointer stays valid
    // until the entity changes).
    virtual uint32_t GetRegisteredTargetPoints(uint32_t entity, TargetPoint* const** out) const = 0;
    // Up to `max` entities linked to the entity.
    virtual uint32_t GetLinkedEntities(uint32_t entity, uint32_t* out, uint32_t max) const = 0;

protected:
    ~TargetPointSources() = default;
};

// An attached object that a target point can follow (kind 3): it knows its entity, its key, the
// positions of its named points and its radius, and records the points that follow it.
class TargetPointAttachment {
public:
    static constexpr uint32_t kTargetListenerKind = 11;

    virtual uint32_t GetEntityId() const = 0;
    virtual const void* GetKey() const = 0;
    virtual bool GetPointPosition(const char* name, uint32_t index, WorldPosition* out) const = 0;
    virtual float GetRadius() const = 0;
    virtual void AddListener(uint32_t kind, TargetPoint* point) = 0;

protected:
    ~TargetPointAttachment() = default;
};

extern TargetPointSources* g_targetPointSources;
