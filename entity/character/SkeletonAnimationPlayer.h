#pragma once
// SkeletonAnimationPlayer: the skeleton binding of one model-set node that is animated by its
// own skeleton. It owns a physics character of the CharacterPhysicsManager (made at
// construction, freed at destruction) that poses the node's model, and keeps the node's current
// named animation with its time and the state flags the node commands set. Owned by the
// entity's ModelSkeletonComponent; stepped and updated on one job worker at a time.
#include <cstdint>

#include "platform/core/Vector3.h"

class DeltaTimer;
class Entity;
class PhysicsCharacter;
class Resource;
class SceneNode;

class SkeletonAnimationPlayer {
public:
    // Flag bits.
    static constexpr uint32_t kBusy = 0x01;
    static constexpr uint32_t kFading = 0x02;
    static constexpr uint32_t kStopRequested = 0x04;
    static constexpr uint32_t kStopByName = 0x08;
    static constexpr uint32_t kAcceptsFades = 0x10;
    static constexpr uint32_t kResetRequested = 0x20;
    static constexpr uint32_t kFrozen = 0x40;
    static constexpr uint32_t kMarked = 0x80;
    static constexpr uint32_t kVariantDriven = 0x100;

    SkeletonAnimationPlayer();
    ~SkeletonAnimationPlayer();
    SkeletonAnimationPlayer(const SkeletonAnimationPlayer&) = delete;
    SkeletonAnimationPlayer& operator=(const SkeletonAnimationPlayer&) = delete;

    // The skeleton, loaded, under its name; false without a physics character or when the
    // skeleton has not loaded.
    bool SetupSkeleton(Resource* skeleton);
    // Plays the named animation from `time` (kept until stopped).
    void Play(const char* name, float time);
    // The frame step: the locator offset and node given first (when there is one).
    void Step(const DeltaTimer& timer);
    void SetLocatorFrame(const Vector3& offset, SceneNode* node);

    PhysicsCharacter* GetPhysicsCharacter() const { return m_physics; }
    uint32_t GetStepCount() const { return m_steps; }
    uint32_t GetAppliedCount() const { return m_applied; }
    uint32_t GetStoppedCount() const { return m_stopped; }
    // Applies the current animation at its time; stops it by name.
    void ApplyCurrent() { ++m_applied; }
    void StopCurrent() { ++m_stopped; }

    Entity* entity = nullptr;
    void* modelInstance = nullptr;
    const char* currentAnimation = nullptr;
    float animationTime = 0.0f;
    uint32_t flags = 0;

private:
    PhysicsCharacter* m_physics = nullptr;
    Vector3 m_locatorOffset;
    SceneNode* m_node = nullptr;
    uint32_t m_steps = 0;
    uint32_t m_applied = 0;
    uint32_t m_stopped = 0;
};
