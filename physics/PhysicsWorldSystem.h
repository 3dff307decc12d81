#pragma once
// PhysicsWorldSystem: the one owner of the physics worlds. It holds the world pair, the
// floating origin of physics space (every body and query coordinate is relative to it), the
// per-world maps from kit body id to the body's owner record, the shape builder with its
// primitive cache, the physics integration's world context, and counters of the live collision
// resources and body interfaces. It implements the PhysicsQueryInterface.
//
// Made by the graphics module's start-up (Create, then InitializeSystem) from the physics
// world-system heap and destroyed by its shutdown, on the main thread. SetOrigin and Step run
// on one thread, one after the other; while either runs the stepping gate is raised, and
// queries taken through PhysicsWorldQueryAccess wait for it (the kit may not be read while it
// steps or shifts). The owner maps and counters are safe from any thread.
#include "host/kit/kit_math.h"
#include "physics/BodyOwnerRecord.h"
#include "physics/PhysicsQueryInterface.h"
#include "physics/PhysicsWorldPair.h"
#include "platform/core/Matrix44.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

class DeltaTimer;
class PhysicsWorldContext;
class ShapeBuilder;

class PhysicsWorldSystem final : public PhysicsQueryInterface {
public:
    // Allocates (alignment 64) and constructs the system from the physics world-system heap and
    // makes it the global; null when one exists or no memory can be had.
    static PhysicsWorldSystem* Create();
    // Destroys the global system (DestroySystem, then frees it).
    static void DestroyInstance();
    static PhysicsWorldSystem* Get();

    // The shape builder and its started cache, and the frame-maintenance step; false (nothing
    // kept) when the cache cannot be made or started.
    bool InitializeSystem();

    // PhysicsQueryInterface.
    Result Initialize() override;
    bool SetOrigin(SceneNode* node, const Vector3& position, const Vector3& rotation) override;
    void GetOrigin(SceneNode** node, Vector3* position, Vector3* rotation) const override;
    PhysicsBodyInterface* CreateBodyInterface() override;
    void ReleaseBodyInterface(PhysicsBodyInterface** body) override;
    bool CastFirstOwner(const CastRequest& request, void** owner) override;
    bool CastClosestHit(const CastRequest& request, CastHit* hit) override;
    bool CastAny(const CastRequest& request) override;
    bool CastOwners(const CastRequest& request, CastOwnerArray* owners) override;
    bool CastHits(const CastRequest& request, CastHitArray* hits) override;
    bool CastQuad(const QuadCastRequest& request, QuadHit* hit) override;
    bool CastBox(const BoxCastRequest& request, CastHit* hit) override;
    bool ProbeCapsuleSupport(const CapsuleCastRequest& request, CastHit* hit) override;
    bool CastCapsuleHits(const CapsuleCastRequest& request, CastHitArray* hits) override;
    bool TestCubeOccupied(const CubeTestRequest& request, uint8_t* occupied) override;
    bool QueryShapeOwners(const PartShapeDesc& shape, LayerMask mask, PenetrationList* owners) override;
    bool QueryShapeContacts(const PartShapeDesc& shape, LayerMask mask, PenetrationList* contacts) override;
    bool CreateWorlds(const PhysicsWorldConfig& config) override;
    bool Step() override;
    void UpdateBroadPhase0() override;
    void UpdateBroadPhase1() override;
    void SyncWorlds() override;
    void DestroyWorlds() override;
    bool InstallBodyModifier(int32_t kind) override;
    bool RemoveBodyModifier(int32_t kind) override;
    void CollectGarbage() override;
    bool HasLiveObjects() override;
    void RunFrameMaintenance() override;
    void SetCallback(const PhysicsSystemCallback& callback) override { m_callback = callback; }
    bool SetLayerCallback(BodyLayerCallback callback) override;

    PhysicsWorldPair* GetWorldPair() const { return m_worlds; }
    ShapeBuilder* GetShapeBuilder() const { return m_shapeBuilder; }
    PhysicsWorldContext* GetWorldContext() const { return m_worldContext; }
    const PhysicsSystemCallback& GetCallback() const { return m_callback; }
    // Physics space to world space.
    const Matrix44& GetOriginTransform() const { return m_originTransform; }

    // The frame timer whose delta the step uses (the frame-maintenance step records it); null:
    // steps of the smallest time.
    void SetFrameTimer(const DeltaTimer* timer) { m_frameTimer.store(timer, std::memory_order_release); }
    const DeltaTimer* FrameTimer() const { return m_frameTimer.load(std::memory_order_acquire); }
    // The step time of a timer: delta x time scale in seconds, clamped to [1.1920929e-7, 1].
    static float StepTimeOf(const DeltaTimer* timer);

    // Returns once neither a step nor an origin move runs. Never call it from the step's own
    // work (it would wait for itself).
    void WaitForSteppingGate() const;
    bool IsSteppingGateRaised() const { return m_steppingGate.load(std::memory_order_acquire) != 0; }

    // Body-owner maps of world 0 and 1. Insert answers true for a new id, false when it
    // overwrote a record.
    bool InsertBodyOwner(int32_t world, uint32_t bodyId, const BodyOwnerRecord& record);
    bool FindBodyOwner(int32_t world, uint32_t bodyId, BodyOwnerRecord* out) const;
    bool RemoveBodyOwner(int32_t world, uint32_t bodyId);
    size_t BodyOwnerCount(int32_t world) const;

    void CountResource(int32_t delta) { m_liveResources.fetch_add(delta, std::memory_order_acq_rel); }
    void CountBodyInterface(int32_t delta) { m_liveBodyInterfaces.fetch_add(delta, std::memory_order_acq_rel); }
    int32_t LiveResources() const { return m_liveResources.load(std::memory_order_acquire); }
    int32_t LiveBodyInterfaces() const { return m_liveBodyInterfaces.load(std::memory_order_acquire); }

private:
    PhysicsWorldSystem() = default;
    ~PhysicsWorldSystem() override;
    void DestroySystem();
    void DestroyShapeBuilder();
    void RaiseSteppingGate() { m_steppingGate.fetch_add(1, std::memory_order_acq_rel); }
    void LowerSteppingGate();
    void UpdateBroadPhase(int32_t world);
    void ComputeOriginTransform();
    // Where the systems bound to world 0 (the ragdolls) are made and freed; nothing yet.
    void OnWorld0Created() {}
    void OnWorldsDestroying() {}
    void FrameMaintenanceStep(DeltaTimer& timer);

    PhysicsWorldPair* m_worlds = nullptr;
    ShapeBuilder* m_shapeBuilder = nullptr;
    PhysicsWorldContext* m_worldContext = nullptr;
    Vector3 m_originPosition;
    Vector3 m_originRotation;
    SceneNode* m_originNode = nullptr;
    Matrix44 m_originTransform = Matrix44::Identity();
    mutable std::mutex m_ownerLock;
    std::unordered_map<uint32_t, BodyOwnerRecord> m_bodyOwners[2];
    PhysicsSystemCallback m_callback;
    std::atomic<int32_t> m_liveResources{0};
    std::atomic<int32_t> m_liveBodyInterfaces{0};
    std::atomic<uint32_t> m_steppingGate{0};
    std::atomic<const DeltaTimer*> m_frameTimer{nullptr};
    bool m_kindRegistered = false;
    bool m_stepRegistered = false;
};

// The transform of physics space into world space (the identity while no system exists).
bool GetPhysicsOriginTransform(Matrix44* out);
