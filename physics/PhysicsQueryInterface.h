#pragma once
// PhysicsQueryInterface: how the rest of the program uses the physics worlds. The collision
// query manager creates, steps and destroys the worlds through it; the physics world system
// implements it and GetPhysicsQueryInterface returns it (null while no system exists).
// Operations that need the worlds do nothing (false, no hits) before CreateWorlds and after
// DestroyWorlds.
#include "physics/BroadPhaseLayerConfig.h"
#include "physics/CastRequest.h"
#include "platform/core/Result.h"
#include "platform/core/Vector3.h"

#include <cstdint>

class PhysicsBodyInterface;
class SceneNode;
struct PartShapeDesc;
struct PenetrationList;
struct PhysicsWorldConfig;
struct BoxCastRequest;
struct CapsuleCastRequest;
struct CubeTestRequest;
struct QuadCastRequest;
struct QuadHit;

// A functor the system stores for its owner and never calls.
struct PhysicsSystemCallback {
    void* invoker = nullptr;
    void* function = nullptr;
    uint64_t data[2] = {0, 0};
};

class PhysicsQueryInterface {
public:
    virtual ~PhysicsQueryInterface() = default;

    // Registers the "pcb" resource kind (once); the registration's result.
    virtual Result Initialize() = 0;
    // Moves the floating origin to `position` in the node's space with `rotation` (Euler);
    // both worlds shift so that every body keeps its world place. Always true.
    virtual bool SetOrigin(SceneNode* node, const Vector3& position, const Vector3& rotation) = 0;
    virtual void GetOrigin(SceneNode** node, Vector3* position, Vector3* rotation) const = 0;
    // A new body interface over the worlds and the shape builder (counted); null without memory.
    virtual PhysicsBodyInterface* CreateBodyInterface() = 0;
    // Destroys *body (and every body it made), uncounts it and clears the pointer; null does
    // nothing.
    virtual void ReleaseBodyInterface(PhysicsBodyInterface** body) = 0;
    // Casts in the world the layers pick. Each answers false for no world, a non-finite frame,
    // start or end; hits count only on static or dynamic bodies with an owner (CastAny counts
    // every hit). The arrays are filled nearest first (primary layers before secondary ones).
    virtual bool CastFirstOwner(const CastRequest& request, void** owner) = 0;
    virtual bool CastClosestHit(const CastRequest& request, CastHit* hit) = 0;
    virtual bool CastAny(const CastRequest& request) = 0;
    virtual bool CastOwners(const CastRequest& request, CastOwnerArray* owners) = 0;
    virtual bool CastHits(const CastRequest& request, CastHitArray* hits) = 0;
    // Shape sweeps in the world the layers pick (QuadHit, CastHit records in world space or,
    // for the box, the caller's frame). CastQuad and TestCubeOccupied always answer true;
    // the others false without world or reportable hit (CastCapsuleHits: true with the count).
    virtual bool CastQuad(const QuadCastRequest& request, QuadHit* hit) = 0;
    virtual bool CastBox(const BoxCastRequest& request, CastHit* hit) = 0;
    virtual bool ProbeCapsuleSupport(const CapsuleCastRequest& request, CastHit* hit) = 0;
    virtual bool CastCapsuleHits(const CapsuleCastRequest& request, CastHitArray* hits) = 0;
    virtual bool TestCubeOccupied(const CubeTestRequest& request, uint8_t* occupied) = 0;
    // The bodies a part shape penetrates (placed in physics space by the description's own
    // position and rotation): their owner values, or ContactHit records. False when the shape
    // cannot be built, and as CollectPenetrations answers otherwise.
    virtual bool QueryShapeOwners(const PartShapeDesc& shape, LayerMask mask, PenetrationList* owners) = 0;
    virtual bool QueryShapeContacts(const PartShapeDesc& shape, LayerMask mask, PenetrationList* contacts) = 0;
    // False when the worlds or the world context cannot be made (nothing is kept) or they
    // exist already.
    virtual bool CreateWorlds(const PhysicsWorldConfig& config) = 0;
    // Steps both worlds by the frame's time; false while there are no worlds.
    virtual bool Step() = 0;
    virtual void UpdateBroadPhase0() = 0;
    virtual void UpdateBroadPhase1() = 0;
    // Returns once no query, step or body change holds either world.
    virtual void SyncWorlds() = 0;
    virtual void DestroyWorlds() = 0;
    // Kind 1 only: world 0's body modifier.
    virtual bool InstallBodyModifier(int32_t kind) = 0;
    virtual bool RemoveBodyModifier(int32_t kind) = 0;
    // Frees what nothing uses any more: unused cached shapes, empty maps' storage.
    virtual void CollectGarbage() = 0;
    // Whether bodies, body interfaces, collision resources or cached shapes are still alive.
    virtual bool HasLiveObjects() = 0;
    // One small incremental collection of the kit's memory.
    virtual void RunFrameMaintenance() = 0;
    virtual void SetCallback(const PhysicsSystemCallback& callback) = 0;
    // Null removes it. Always true.
    virtual bool SetLayerCallback(BodyLayerCallback callback) = 0;
};

PhysicsQueryInterface* GetPhysicsQueryInterface();
