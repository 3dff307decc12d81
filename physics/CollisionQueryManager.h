#pragma once
// CollisionQueryManager: the gameplay collision queries. One instance, created by the world-system
// builder and reached through g_collisionQueryManager from then until the builder's destroy pass.
// There is no physics world behind it yet, so every query misses. Main thread only.
#include <cstdint>

#include "game/world/WorldObject.h"
#include "physics/CollisionDetailedHit.h"
#include "platform/jobs/CallableJobs.h"
#include "platform/core/Vector3.h"
#include "platform/scene/WorldPosition.h"

// One hit of a query: the sector node, the point (as a position in that sector), the surface
// normal and the body that was hit.
struct CollisionHit {
    SceneNode* sector = nullptr;
    WorldPosition point;
    Vector3 normal;
    void* body = nullptr;
};

class CollisionQueryManager : public WorldObject<CollisionQueryManager> {
public:
    CollisionQueryManager() = default;
    ~CollisionQueryManager() override;

    // Non-zero while gameplay collision queries are suspended (bodies then move by themselves).
    bool IsSuspended() const { return m_suspended != 0; }
    void SetSuspended(bool suspended) { m_suspended = suspended ? 1 : 0; }

    // Sweeps a sphere of `radius` (0: a ray) from `start` along `delta` against the bodies of the
    // layers in `layerMask`; true with the first hit in `out`. Misses while no world exists.
    bool CastRay(float radius, const WorldPosition& start, const Vector3& delta, uint64_t layerMask,
                 uint32_t optionA, uint32_t optionB, CollisionHit* out) const;

    // The detailed queries write at most `capacity` hits into `hits` and return how many they
    // wrote; nothing while suspended or without a world. A sphere (or, radius 0, a ray) swept from
    // `start` along `delta`:
    int32_t CastRayDetailed(float radius, const WorldPosition& start, const Vector3& delta, uint64_t layerMask,
                            uint32_t membershipMask, uint32_t unused, CollisionDetailedHit* hits, int32_t capacity) const;
    // A capsule (radius, half axis length, orientation in Euler angles) swept from `start`:
    int32_t CastFromFrame(float radius, float axisLength, const Vector3& orientation, const WorldPosition& start,
                          const Vector3& delta, uint64_t layerMask, uint32_t unused, CollisionDetailedHit* hits,
                          int32_t capacity) const;
    // The contacts of a placed shape (sphere, capsule, box or cylinder) with the bodies it
    // overlaps; the bodies alone from QueryOverlaps.
    int32_t QueryOverlapsDetailed(const PlacedShape& shape, uint64_t layerMask, CollisionDetailedHit* hits,
                                  int32_t capacity) const;
    int32_t QueryOverlaps(const PlacedShape& shape, uint64_t layerMask, CollisionBody** bodies, int32_t capacity) const;

    // The background job the game loop starts and waits for once per frame (phases 249 and 252); its
    // routine works off the deferred queries once they exist. `tracked` is set while a started run has
    // not been waited for.
    EventJob& GetBackgroundJob() { return m_backgroundJob; }
    void RunBackground() {}
    bool IsBackgroundJobTracked() const { return m_backgroundTracked; }
    void SetBackgroundJobTracked(bool tracked) { m_backgroundTracked = tracked; }

private:
    uint32_t m_suspended = 0;
    EventJob m_backgroundJob;
    bool m_backgroundTracked = false;
};

extern CollisionQueryManager* g_collisionQueryManager;
