#pragma once
// MotionClockSystem: runs the procedural motions of every built model set and keeps their
// shared clock (seconds in [0, 1000)), so that motions of one period that follow it stay in
// phase; switches the collision of registered bodies by their distance from the controlled
// character; and holds the listeners told of each model-set build. One instance, made by the
// world-system builder and reached through g_motionClockSystem until its destruction. Its two
// frame steps run in the game update (the motions as a job of their phase, the distance bodies
// later); registration happens in the entity lifecycle. Takes no locks.
#include <cstdint>
#include <vector>

#include "entity/model/MotionBatch.h"
#include "game/world/WorldObject.h"

class CollisionBody;
class DeltaTimer;
class ProceduralMotion;

// Told when a model set has been built (scripts listen).
class ModelSetBuildListener {
public:
    virtual void OnModelSetBuilt(uint32_t entityId) = 0;

protected:
    ~ModelSetBuildListener() = default;
};

class MotionClockSystem : public WorldObject<MotionClockSystem> {
public:
    static constexpr float kClockWrap = 1000.0f;

    MotionClockSystem() = default;
    ~MotionClockSystem() override;

    // Binds the two frame steps.
    bool Initialize() override;

    // Appends a motion to the list (once; null ignored) and unlinks it (from the list or the
    // batch).
    void AddMotion(ProceduralMotion* motion);
    void RemoveMotion(ProceduralMotion* motion);
    uint32_t GetMotionCount() const { return m_motionCount; }
    // Motions whose looping channel runs in the batch.
    uint32_t GetBatchedCount() const { return m_batch.GetCount(); }
    // Returns a batched motion to the list with its phase (the motion does it before any change).
    void TakeFromBatch(ProceduralMotion* motion);

    // Runs every motion with the frame's seconds, then advances the shared clock: the batch of
    // steady looping channels first, then the list in order. A listed motion that ends its run
    // steady with a looping channel moves to the batch for the next frame.
    void UpdateMotions(DeltaTimer& frame);
    // Collision layer 0 of every distance body on while the controlled character is nearer than
    // twice the body's size (4 x its larger horizontal half extent), off otherwise.
    void UpdateDistanceBodies(DeltaTimer& frame);

    // A body switched by distance (its owner switches its layer 0 off first); Remove unlinks
    // every entry holding it.
    void AddDistanceBody(CollisionBody* body);
    void RemoveDistanceBody(CollisionBody* body);
    const std::vector<CollisionBody*>& GetDistanceBodies() const { return m_distanceBodies; }

    void AddBuildListener(ModelSetBuildListener* listener);
    void RemoveBuildListener(ModelSetBuildListener* listener);
    void NotifyBuilt(uint32_t entityId);

    float GetSharedClock() const { return m_clock; }
    void SetSharedClock(float seconds) { m_clock = seconds; }

private:
    void Unlink(ProceduralMotion* motion);
    void Append(ProceduralMotion* motion);

    float m_clock = 0.0f;
    MotionBatch m_batch;
    ProceduralMotion* m_first = nullptr;
    ProceduralMotion* m_last = nullptr;
    uint32_t m_motionCount = 0;
    std::vector<CollisionBody*> m_distanceBodies;
    std::vector<ModelSetBuildListener*> m_listeners;
};

extern MotionClockSystem* g_motionClockSystem;
