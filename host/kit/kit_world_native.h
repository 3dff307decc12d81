#pragma once
// The kit's private view of a world: body records and the native world they drive. Only the
// kit's own .cpp files include this header.
#include "host/kit/kit_native.h"
#include "host/kit/kit_world.h"

#include <mutex>
#include <unordered_set>
#include <vector>

namespace kit {

struct WorldNative;

// The broad phase's pair test: flags, layers, joined pairs, then the program's filter.
struct WorldOverlapFilter final : btOverlapFilterCallback {
    explicit WorldOverlapFilter(WorldNative& w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
    WorldNative& world;
};

struct BodyRecord {
    uint32_t generation = 0;
    bool used = false;
    bool added = false;
    MotionType motion = MotionType::Static;
    uint8_t layer = 0;
    uint16_t material = 0;
    uint16_t motionProperties = 0;
    uint32_t flags = 0;
    uint32_t filterWord = 0;
    uint64_t userData = 0;
    float mass = 0.0f;
    Vec4 inertiaLanes{1.0f, 1.0f, 1.0f, 0.0f};
    Vec4 keyframedLinear;   // keyframed bodies move by these before each tick
    Vec4 keyframedAngular;
    ShapeRef shape;
    std::unique_ptr<btRigidBody> body;
    BodyId parent = kInvalidBodyId;
    btTransform fromParent = btTransform::getIdentity();
};

// A dispatcher for the closest-point tests of queries: queries run on many threads at once,
// and the world's own dispatcher belongs to its step. Its pools are small; a query needs one
// algorithm at a time.
struct QueryDispatch {
    QueryDispatch();
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDispatcherInfo info;
};

struct WorldNative {
    explicit WorldNative(const WorldDesc& desc);
    ~WorldNative();

    BodyRecord* Find(BodyId id) const;
    BodyId IdOf(int slot) const
    {
        return static_cast<BodyId>(slot) | static_cast<BodyId>(records[slot].generation) << 32;
    }
    static BodyRecord* RecordOf(const btCollisionObject* object);
    static int SlotOf(const btCollisionObject* object) { return object->getUserIndex(); }

    // The body's transform in our terms (its shape's native offset taken back off).
    btTransform BodyTransformOf(const BodyRecord& r) const;
    void PlaceBody(BodyRecord& r, const btTransform& bodyTransform);
    // Puts the body's proxy back into the broad phase so its pairs are found again under the
    // present filters.
    void Reinsert(BodyRecord& r);
    void AddToNative(BodyRecord& r);
    void RemoveFromNative(BodyRecord& r);
    void ApplyMotion(BodyRecord& r);
    void FollowParents();
    void FollowParent(BodyRecord& child);

    WorldDesc desc;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    WorldOverlapFilter overlapFilter;

    BodyRecord* records = nullptr;
    int32_t capacity = 0;
    bool ownsRecords = false;
    std::vector<int32_t> freeSlots;
    int32_t bodyCount = 0;
    int32_t nonStaticCount = 0;
    std::vector<int32_t> attached;   // slots with a parent
    std::vector<int32_t> keyframed;  // slots of keyframed bodies in the world

    Layer layers[kLayerCount];
    std::vector<Material> materials;
    std::vector<MotionProperties> motionProperties;
    std::unordered_set<uint64_t> joinedPairs;
    BodyChangeListener* listener = nullptr;
    std::mutex storeMutex;

    // Query dispatchers are lent out one per running query and kept for the next; they die
    // with the world, so none outlives the memory the world was made in.
    std::unique_ptr<QueryDispatch> TakeQueryDispatch();
    void ReturnQueryDispatch(std::unique_ptr<QueryDispatch> dispatch);
    std::mutex queryDispatchLock;
    std::vector<std::unique_ptr<QueryDispatch>> queryDispatches;
};

uint64_t JoinedPairKey(int32_t slotA, int32_t slotB);

}  // namespace kit
