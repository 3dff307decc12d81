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

// A body's event subscribers (made on the first subscription).
struct BodySignals {
    Signal<const ContactSignalEvent&> contact;
    Signal<ManifoldEvent&> manifold;
    Signal<const ContactImpulseEvent&> impulse;
    bool Empty() const
    {
        return contact.SubscriberCount() == 0 && manifold.SubscriberCount() == 0 && impulse.SubscriberCount() == 0;
    }
};

// The native world with the step's two inner moments made visible: the end of the narrow
// phase and the end of the solver.
class NativeDynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    NativeDynamicsWorld(WorldNative& owner, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                        btConstraintSolver* solver, btCollisionConfiguration* configuration)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), m_owner(owner)
    {
    }
    void performDiscreteCollisionDetection() override;

protected:
    void solveConstraints(btContactSolverInfo& solverInfo) override;

private:
    WorldNative& m_owner;
};

// A touching pair of one step, by slots (key) with the ids it had then.
struct EventPair {
    uint64_t key;
    BodyId a;
    BodyId b;
    bool operator<(const EventPair& o) const { return key < o.key; }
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
    std::unique_ptr<BodySignals> signals;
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
    NativeDynamicsWorld world;
    WorldOverlapFilter overlapFilter;
    World* owner = nullptr;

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
    int32_t constraintCount = 0;

    // Step signals and event state (kit_world_events.cpp).
    Signal<World*, const StepInfo&> preStep;
    Signal<World*> postCollide;
    Signal<World*> postSolve;
    Signal<World*, const StepInfo&> postStep;
    int32_t eventBodies = 0;  // bodies with at least one event subscriber
    std::vector<EventPair> contactPairs, lastContactPairs;
    std::vector<EventPair> manifoldPairs, lastManifoldPairs;
    std::vector<EventPair> impulsePairs, lastImpulsePairs;
    void InstallStepCallbacks();
    void AfterNarrowPhase();
    void AfterSolve();
    void AfterTick(float dt);
    BodySignals* SignalsFor(BodyRecord& r);
    void DropSignals(BodyRecord& r);

    // Query dispatchers are lent out one per running query and kept for the next; they die
    // with the world, so none outlives the memory the world was made in.
    std::unique_ptr<QueryDispatch> TakeQueryDispatch();
    void ReturnQueryDispatch(std::unique_ptr<QueryDispatch> dispatch);
    std::mutex queryDispatchLock;
    std::vector<std::unique_ptr<QueryDispatch>> queryDispatches;
};

uint64_t JoinedPairKey(int32_t slotA, int32_t slotB);

}  // namespace kit
