#pragma once
// CollisionQueryManager: the world system through which gameplay talks to the physics world.
// One instance, created by the world-system builder and reached through g_collisionQueryManager
// from then until the builder's destroy pass. It creates the two physics worlds at start-up,
// keeps the floating physics origin on the activation focus, steps the physics once a frame,
// answers synchronous ray, sphere and shape queries on WorldPositions with 64-bit layer masks,
// and owns the pools of collision objects.
//
// While the pause flag is set (during map loads) every query answers 0 or false and leaves its
// output untouched. The queries may run on any thread: they take no lock of the manager and
// rely on the physics side's world locks; the runner's origin is written only by StepPhysics.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <deque>
#include <mutex>
#include <vector>

#include "game/world/WorldObject.h"
#include "physics/CollisionObjectList.h"
#include "physics/CollisionObjectPool.h"
#include "physics/CollisionResultList.h"
#include "physics/DeferredBody.h"
#include "platform/core/RefCountedObject.h"
#include "platform/core/Vector3.h"
#include "platform/jobs/CallableJobs.h"
#include "platform/scene/WorldPosition.h"
#include "world/MapLoadCollision.h"

class AttachedCollisionObject;
class CastOwnerFilter;
class OverlapSweepCollector;
class DeltaTimer;
class JobWorkerPool;
class CharacterProxy;
class MultiPartBody;
struct CollisionBodyOwner;
class PhysicsBodyInterface;
class PhysicsQueryInterface;

// The physics side of the manager: the query interface and the physics origin.
struct CollisionQueryRunner {
    PhysicsQueryInterface* query = nullptr;
    SceneNode* originNode = nullptr;
    Vector3 originOffset;
    Vector3 originRotation;

    // A WorldPosition in physics space: (sector origin - origin sector's origin) + local
    // offset - origin offset.
    Vector3 ToPhysicsSpace(const WorldPosition& position) const;
    // A physics-space point as a WorldPosition: (point + origin offset) in the origin's sector,
    // or, with `rebase`, in the sector of world 0 that contains it (when the sector grid can say).
    WorldPosition FromPhysicsSpace(const Vector3& point, bool rebase) const;
};

// A reference-counted holder of a body interface the manager handed out: when its last
// reference goes, the body interface is released and the holder's block returns to the pool.
// Owners hand it to the deferred releases as the token of the objects they made through it.
class BodyInterfaceHolder : public RefCountedObject {
public:
    BodyInterfaceHolder(PhysicsQueryInterface* query, PhysicsBodyInterface* body, CollisionObjectPool* pool)
        : m_query(query), m_body(body), m_pool(pool)
    {
    }
    PhysicsBodyInterface* Get() const { return m_body; }

protected:
    void Destroy() override;

private:
    PhysicsQueryInterface* m_query;
    PhysicsBodyInterface* m_body;
    CollisionObjectPool* m_pool;
};

// The broad-phase cell of a body: 6 for height fields and walls (shape kinds 7, 8, 11), else
// 7 + (ix mod 11) + 11 (iz mod 11) of its world (x, z) on a grid of `cellSize`.
uint32_t BroadPhaseCellOf(int32_t shapeKind, float x, float z, float cellSize);

// The absolute position of the physics origin, written by StepPhysics.
extern Vector3 g_physicsOriginPosition;

class CollisionQueryManager : public WorldObject<CollisionQueryManager>,
                              public DeferredBodyListener,
                              public MapLoadCollision {
public:
    static constexpr float kCellSize = 40.0f;
    // The activation layer that distance activation switches.
    static constexpr uint32_t kActivationLayer = 18;
    // Pools, in the order they are set up.
    enum Pool : int32_t { kHolderPool, kProxyPool, kAttachedPool, kDeferredPool, kMultiPartPool, kPoolCount };
    // The block size of a collision-object pool: room for the largest collision object.
    static constexpr size_t kObjectBlockSize = 512;
    // Multi-part bodies carry eight shaped parts.
    static constexpr size_t kMultiPartBlockSize = 1280;

    CollisionQueryManager();
    ~CollisionQueryManager() override;

    // World system: pools, the worlds, the broad-phase cell function and the hold callback;
    // false when the physics world system is missing or the worlds cannot be made.
    bool Initialize() override;
    // The collision-object pools alone (Initialize sets them up first); false when one cannot be
    // set up.
    bool InitializePools();
    // Takes the activation focus from world 0's streaming focus (or its override).
    bool ResetFocus();
    // The builder's second pass: ResetFocus.
    bool Start() override;
    void Shutdown() override;

    // The pause flag: set while a map loads.
    bool IsSuspended() const { return m_suspended != 0; }
    void SetSuspended(bool suspended) { m_suspended = suspended ? 1 : 0; }
    float GetActivationRadius() const { return m_activationRadius; }
    void SetActivationRadius(float radius) { m_activationRadius = radius; }
    const WorldPosition& GetActivationFocus() const { return m_focus; }
    void SetActivationFocus(const WorldPosition& focus) { m_focus = focus; }
    const CollisionQueryRunner& GetRunner() const { return m_runner; }
    CollisionObjectPool& GetPool(Pool pool) { return m_pools[pool]; }

    // Once a frame: moves the physics origin to the activation focus, then steps the worlds,
    // or only updates world 0's broad phase while hold flag 4 or 5 is set.
    void StepPhysics();

    // Ray (radius 0) or sphere casts from `start` along `delta`; the number of hits written
    // into the list, nearest first (ray hits or detailed hits by operation).
    int32_t CastRay(float radius, const WorldPosition& start, const Vector3& delta, uint64_t layerMask, uint32_t,
                    uint32_t, CollisionResultList* list) const;
    int32_t CastRayDetailed(float radius, const WorldPosition& start, const Vector3& delta, uint64_t layerMask,
                            uint32_t membershipMask, uint32_t, CollisionResultList* list) const;
    // Casts in a scene node's frame (start and delta node-local); the hits come back in the
    // node's parent space.
    int32_t CastRayFromNode(const CastOwnerFilter* filter, SceneNode* node, float radius, const Vector3& start,
                            const Vector3& delta, uint64_t layerMask, uint32_t, CollisionResultList* list) const;
    // The bodies hit, as CollisionBody pointers.
    int32_t CastRayBodies(float radius, const WorldPosition& start, const Vector3& delta, uint64_t layerMask, uint32_t,
                          uint32_t, CollisionResultList* list) const;
    int32_t CastRayBodiesFromNode(const CastOwnerFilter* filter, SceneNode* node, float radius, const Vector3& start,
                                  const Vector3& delta, uint64_t layerMask, uint32_t, CollisionResultList* list) const;
    // A capsule of `radius` whose axis runs `axisLength` either way from its centre along the
    // y axis turned by `orientation` (Euler angles), swept from `start` along `delta`; the hits
    // as detailed hits in the start's sector.
    int32_t CastFromFrame(float radius, float axisLength, const Vector3& orientation, const WorldPosition& start,
                          const Vector3& delta, uint64_t layerMask, uint32_t, CollisionResultList* list) const;
    bool CastAnyHit(float radius, const WorldPosition& start, const Vector3& delta, uint64_t layerMask,
                    uint32_t membershipMask) const;
    bool CastClosestHit(float radius, const WorldPosition& start, const Vector3& delta, uint64_t layerMask,
                        CollisionRayHit* out) const;
    bool CastClosestHitDetailed(float radius, const WorldPosition& start, const Vector3& delta, uint64_t layerMask,
                                CollisionDetailedHit* out) const;
    bool CastClosestBody(float radius, const WorldPosition& start, const Vector3& delta, uint64_t layerMask,
                         CollisionBody** out) const;
    // The bodies (or contacts, as detailed hits) a sphere, capsule, box or cylinder overlaps;
    // other shape kinds find nothing.
    int32_t QueryOverlaps(const PlacedShape& shape, uint64_t layerMask, CollisionResultList* list) const;
    int32_t QueryOverlapsDetailed(const PlacedShape& shape, uint64_t layerMask, CollisionResultList* list) const;

    // A new body interface in a holder (one reference for the caller); null when none can be
    // made, and when the holder pool has no block (reported as 0x96020000).
    BodyInterfaceHolder* CreateBodyInterface();

    // The factory. Each takes the next object id and a block of its kind's pool and returns
    // the object with one reference for the caller, owner record copied; null when the pool has
    // no block (reported as 0x96020000). A character proxy (kind 4) and an attached hierarchy
    // (kind 1) are listed in their pools; a deferred body (kind 2) is in the dirty list, a
    // queued one in the creation queue instead (flag 0x40).
    CharacterProxy* CreateCharacterProxy(PhysicsBodyInterface* bodies, const CollisionBodyOwner& owner);
    AttachedCollisionObject* CreateAttachedHierarchy(PhysicsBodyInterface* bodies, const CollisionBodyOwner& owner);
    DeferredBody* CreateDeferredBody(PhysicsBodyInterface* bodies, const CollisionBodyOwner& owner);
    DeferredBody* CreateQueuedBody(PhysicsBodyInterface* bodies, const CollisionBodyOwner& owner);
    // A multi-part body (kind 3), listed in the kind-3 live list.
    MultiPartBody* CreateMultiPartBody(PhysicsBodyInterface* bodies, const CollisionBodyOwner& owner);
    uint32_t GetProxyCount() const { return m_proxies.Size(); }
    uint32_t GetMultiPartCount() const { return m_multiParts.Size(); }
    // Lists a changed deferred body for the next pass, once (its list index says whether it is
    // listed).
    void MarkDirty(DeferredBody* body) override;
    // Takes a going deferred body out of the dirty list, the creation queue and the activation
    // list.
    void Forget(DeferredBody* body) override;
    // Distance activation: a listed deferred body has layer 18 on while strictly inside the
    // activation radius of the focus. Adding does nothing while the radius is below 1.1920929e-7.
    void AddToActivationList(DeferredBody* body);
    void RemoveFromActivationList(DeferredBody* body);
    uint32_t GetActivationListLength() const;
    // The activation job: switches layer 18 of every listed body that is not detached. The list
    // is walked under its lock, since gameplay threads may append (and so move the list) while
    // the job runs.
    void UpdateActivation();
    // Takes a queued body out of the creation queue (clears its flag 0x40).
    void RemoveFromCreationQueue(DeferredBody* body);
    // Releases an object later, on the release job: the object's body is detached at once (layer
    // 0 off) and an entry {tag, owner token, object} holding references of both is queued. Null
    // pointers do nothing.
    void ReleaseHierarchyDeferred(RefCountedObject* ownerToken, AttachedCollisionObject* object, int32_t tag);
    void ReleaseBodyDeferred(RefCountedObject* ownerToken, DeferredBody* object, int32_t tag);
    // Attached hierarchies. The live list holds the objects synced every frame; an object whose
    // owner record asks to leave it once its body exists does so at its first such pass.
    // Queues the object (with a reference) on release list 0 or 1 to be listed at the next
    // registration pass.
    void QueueForRegistration(AttachedCollisionObject* object, uint32_t list);
    // Lists the queued objects and drops the queues' references.
    void RegisterQueuedHierarchies();
    // Syncs every listed object with the frame's timer, between the world syncs and the
    // broad-phase update.
    void SyncHierarchies(const DeltaTimer& timer);
    uint32_t GetHierarchyCount() const;
    // Called by an attached object's last release.
    void UnlistHierarchy(AttachedCollisionObject* object);
    // The bodies the object and its list-1 children overlap, into the list (as CollisionBody
    // pointers); the number written.
    int32_t CollectOverlaps(AttachedCollisionObject* object, LayerMask mask, CollisionResultList* list);
    // Overlaps into the collector's first part and sphere sweeps along the displacement into its
    // second; 0 for a null object, one out of the simulation or without body, or one that is not
    // a sphere. The collector's total.
    int32_t OverlapAndSweep(AttachedCollisionObject* object, LayerMask mask, OverlapSweepCollector* collector);

    // Frame phases (each does nothing while the pause flag is set, except the release drain,
    // which the schedule skips while the settle job runs).
    // Early in the frame: from now on release drains are bounded.
    void SetBoundedRelease() { m_boundedRelease = true; }
    // Before the step: syncs every character proxy, every dirty deferred body (and empties the
    // dirty list), then every multi-part body.
    void SyncObjects();
    // After the step: reads the character proxies and then the multi-part bodies back.
    void ReadBackObjects();
    // Before the step: syncs queued bodies from the head of the creation queue; with a deadline,
    // stops once more than 100 were taken and the deadline has passed. The number taken.
    using Deadline = std::optional<std::chrono::steady_clock::time_point>;
    uint32_t DrainCreationQueue(Deadline deadline);
    // The settle job of a map load: every dirty and multi-part body synced, the creation queue
    // drained without a budget, one pass of hierarchy syncs, then world 0's broad phase updated.
    void Settle();
    // The map loader's side (g_mapLoadCollision while the manager lives): the pause flag, the
    // activation radius and the settle job, which runs on the settle pool when one is given and
    // at once otherwise. While it runs the release and hierarchy jobs skip their work.
    void SetLoadPaused(bool paused) override { SetSuspended(paused); }
    void SetLoadActivationRadius(float radius) override { SetActivationRadius(radius); }
    void StartSettleJob() override;
    bool IsSettleJobRunning() const override { return m_settling.load(std::memory_order_acquire); }
    void SetSettlePool(JobWorkerPool* pool) { m_settlePool = pool; }
    // Drops the queued releases' references, oldest first; once bounded, stops after more than
    // 1000 entries when the frame clock has no step budget left.
    void DrainReleaseQueue();
    uint32_t GetReleaseQueueLength() const;
    uint32_t GetDirtyCount() const;
    uint32_t GetCreationQueueLength() const;
    // Tests: the object id counter as it stands (the next id is the value + 1, skipping 0).
    void SetObjectIdCounterForTesting(uint64_t value) { m_objectIdCounter.store(value); }

    // The background job the game loop starts and waits for once per frame (phases 249 and 252).
    // `tracked` is set while a started run has not been waited for.
    EventJob& GetBackgroundJob() { return m_backgroundJob; }
    void RunBackground() { UpdateActivation(); }
    bool IsBackgroundJobTracked() const { return m_backgroundTracked; }
    void SetBackgroundJobTracked(bool tracked) { m_backgroundTracked = tracked; }

private:
    int32_t RunDetailedCast(const CastRequest& request, SceneNode* frameNode, SceneNode* sector,
                            CollisionResultList* list) const;
    int32_t RunBodyCast(const CastRequest& request, CollisionResultList* list) const;
    int32_t RunOverlaps(const PlacedShape& shape, uint64_t layerMask, CollisionResultList* list, bool detailed) const;

    struct ReleaseEntry {
        int32_t tag;
        RefCountedObject* ownerToken;
        AttachedCollisionObject* hierarchy;
        DeferredBody* body;
    };
    uint64_t NextObjectId();
    void* TakeBlock(Pool pool);
    DeferredBody* MakeDeferredBody(PhysicsBodyInterface* bodies, const CollisionBodyOwner& owner, bool queued);
    void QueueRelease(const ReleaseEntry& entry);
    void RegisterFrameSteps();
    void UnregisterFrameSteps();
    void SyncObjectsStep(DeltaTimer&) { SyncObjects(); }
    void ReadBackObjectsStep(DeltaTimer&) { ReadBackObjects(); }
    void SyncDirtyBodies();
    void SyncMultiPartBodies();
    void DrainCreationQueueStep(DeltaTimer&);
    void SetBoundedReleaseStep(DeltaTimer&) { SetBoundedRelease(); }
    void DrainReleaseQueueStep(DeltaTimer&);
    void RegisterQueuedHierarchiesStep(DeltaTimer&);
    void SyncHierarchiesStep(DeltaTimer& timer);
    void RunSettleJob();
    void ListHierarchy(AttachedCollisionObject* object);

    CollisionObjectPool m_pools[kPoolCount];
    CollisionObjectList m_proxies;
    CollisionObjectList m_multiParts;
    mutable std::recursive_mutex m_dirtyLock;
    std::vector<DeferredBody*> m_dirty;
    mutable std::recursive_mutex m_hierarchyLock;
    std::vector<AttachedCollisionObject*> m_hierarchies;
    std::vector<AttachedCollisionObject*> m_registrationLists[2];
    mutable std::mutex m_activationLock;
    std::vector<DeferredBody*> m_activation;
    bool m_boundedRelease = false;
    bool m_stepsRegistered = false;
    mutable std::mutex m_creationLock;
    std::deque<DeferredBody*> m_creationQueue;
    mutable std::mutex m_releaseLock;
    std::deque<ReleaseEntry> m_releaseQueue;
    CollisionQueryRunner m_runner;
    float m_activationRadius = 0.0f;
    WorldPosition m_focus;
    std::atomic<uint64_t> m_objectIdCounter{0};
    uint32_t m_suspended = 0;
    EventJob m_backgroundJob;
    EventJob m_settleJob;
    JobWorkerPool* m_settlePool = nullptr;
    std::atomic<bool> m_settling{false};
    bool m_backgroundTracked = false;
    float m_cellSize = kCellSize;
};

extern CollisionQueryManager* g_collisionQueryManager;
