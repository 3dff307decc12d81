#pragma once
// Physics worlds of the kit: body records, ids, flags, layers, materials and the step.
//
// A `World` owns its bodies and steps them; the program reads and queries through the world's
// `Reader` and changes bodies through its `Writer`. The world itself takes no lock: the
// program's world lock decides who may use which interface (readers and queries together
// under shared access, a writer or a step alone). One world steps on one thread; two worlds
// may step on two threads at once. No exception leaves this header's functions: bad input
// (non-finite values, stale ids, a full store) is answered with false or -1 and changes
// nothing.
#include "host/kit/kit_math.h"
#include "host/kit/kit_runtime.h"
#include "host/kit/kit_shape.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace kit {

// slot | generation << 32; -1 names no body.
using BodyId = int64_t;
constexpr BodyId kInvalidBodyId = -1;

// Body flags.
constexpr uint32_t kBodyIsStatic = 0x1;
constexpr uint32_t kBodyIsDynamic = 0x2;
constexpr uint32_t kBodyIsKeyframed = 0x4;
constexpr uint32_t kBodyIsActive = 0x8;
constexpr uint32_t kBodyDontCollide = 0x20;
constexpr uint32_t kBodyModifier = 0x100;
constexpr uint32_t kBodyManifoldEvents = 0xC00;
constexpr uint32_t kBodyContactSignals = 0x2400;
constexpr uint32_t kBodyImpulseEvents = 0x6000;
// The second flag word of a body: bit 2 is set while the body is enabled, which here means
// added to its world.
constexpr uint32_t kBodySecondEnabled = 0x4;
// Flags the writer leaves to the world (motion and activity).
constexpr uint32_t kBodyStateFlags = kBodyIsStatic | kBodyIsDynamic | kBodyIsKeyframed | kBodyIsActive;

enum class MotionType : uint8_t { Static = 0, Keyframed = 1, Dynamic = 2 };

// Layers: what a body of a layer is and which kinds it collides with.
constexpr int kLayerCount = 128;
struct Layer {
    uint8_t kind = 0;             // 0..63
    uint64_t collideWith = ~0ull;  // bit per kind
    uint32_t flags = 0;
};
// The layers bodies get on add, before the program's layer callback.
constexpr uint8_t kLayerDynamic = 0;
constexpr uint8_t kLayerKeyframed = 2;
constexpr uint8_t kLayerStatic = 4;
constexpr uint8_t kLayerDontCollide = 5;

// Decides whether two bodies' filter words may collide. Called from the step's broad phase
// for every new pair, on the stepping thread.
class CollisionFilter {
public:
    virtual ~CollisionFilter() = default;
    virtual bool IsCollisionEnabled(uint32_t wordA, uint32_t wordB) const = 0;
};

// Hears of a body whose transform the program reset (a teleport).
class BodyChangeListener {
public:
    virtual ~BodyChangeListener() = default;
    virtual void OnBodyReset(BodyId body) = 0;
};

// The program's say in a body's layer on add: the low byte of the answer is the layer.
using LayerCallback = uint32_t (*)(void* context, BodyId body, uint32_t filterWord, uint8_t defaultLayer);

enum class CombinePolicy : uint8_t { Average = 0, Min = 1, Max = 2, Multiply = 3 };
// A surface material; friction and restitution are stored as half floats.
struct Material {
    uint16_t friction = 0x3800;     // 0.5
    uint16_t restitution = 0x0000;  // 0
    CombinePolicy frictionPolicy = CombinePolicy::Multiply;
    CombinePolicy restitutionPolicy = CombinePolicy::Max;
};
uint16_t ToHalf(float value);
float FromHalf(uint16_t half);

struct MotionProperties {
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    float gravityFactor = 1.0f;
};

struct WorldDesc {
    int32_t bodyCapacity = 4096;
    int32_t motionCapacity = 4096;  // non-static bodies + 1
    int32_t constraintCapacity = 1024;
    // Optional storage for the body records (`World::BodyRecordSize()` bytes per body, 16-byte
    // aligned); the world allocates its own when null.
    void* bodyBuffer = nullptr;
    size_t bodyBufferSize = 0;
    Vec4 gravity{0.0f, -9.81f, 0.0f, 0.0f};
    uint32_t contextSize = 0;  // stored only
    int32_t solverIterations = 8;
    float solverTau = 0.9f;
    float solverDamping = 1.1f;
    const CollisionFilter* collisionFilter = nullptr;  // null: every pair collides
    LayerCallback layerCallback = nullptr;
    void* layerContext = nullptr;
    int32_t constraintGroupCount = 0;
};

struct BodyDesc {
    Shape* shape = nullptr;  // the body takes its own reference
    uint32_t filterWord = 0;
    uint64_t userData = 0;
    double position[3] = {0.0, 0.0, 0.0};
    Quat rotation;
    MotionType motion = MotionType::Static;
    float mass = 1.0f;                        // dynamic bodies
    Vec4 inertiaLanes{1.0f, 1.0f, 1.0f, 0.0f};  // a zero lane locks rotation about that axis
    uint32_t flags = 0;                       // extra flags (DONT_COLLIDE, events ...)
    uint16_t material = 0;
    uint16_t motionProperties = 0;
};

struct BodyTransform {
    double position[3] = {0.0, 0.0, 0.0};
    Quat rotation;
};

// ---------------------------------------------------------------------------------------------
// Step signals and body events. All are raised on the stepping thread inside `Step`; handlers
// may read the world and change bodies' velocities, but must not create, destroy, add or
// remove bodies or constraints.

// The input of one step.
struct StepInfo {
    float deltaTime = 0.0f;
    float inverseDeltaTime = 0.0f;
};

// Two bodies started or ended touching (a pair with contact points this step and none the
// step before, or the other way round).
struct ContactSignalEvent {
    enum class Type : uint8_t { Started = 0, Ended = 1 };
    Type type = Type::Started;
    BodyId bodies[2] = {kInvalidBodyId, kInvalidBodyId};
};

constexpr int kMaxManifoldPoints = 4;

// The contact points of a touching pair after the narrow phase, before the solver. Handlers
// may change the per-point values (each point's restitution) and may disable the manifold:
// its points are then cleared before the solver sees them.
struct ManifoldEvent {
    // Created: the pair touches this step and did not the step before; Updated: it did;
    // Dispatched: a contact handed to `World::DispatchContactEvent` during the step.
    enum class Type : uint8_t { Created = 0, Updated = 1, Dispatched = 2 };
    Type type = Type::Created;
    BodyId bodies[2] = {kInvalidBodyId, kInvalidBodyId};
    Vec4 normal;  // on bodies[1], pointing toward bodies[0]
    int pointCount = 0;
    Vec4 positions[kMaxManifoldPoints];  // on bodies[1]
    float distances[kMaxManifoldPoints] = {};
    float values[kMaxManifoldPoints] = {};
    bool disabled = false;
};

// Contact points whose solver impulse was above zero in this step.
struct ContactImpulseEvent {
    // Started: the pair had no impulse the step before; Continued: it had.
    enum class Type : uint8_t { Started = 0, Continued = 1 };
    Type type = Type::Started;
    BodyId bodies[2] = {kInvalidBodyId, kInvalidBodyId};
    Vec4 normal;  // on bodies[1], pointing toward bodies[0]
    int pointCount = 0;
    Vec4 positions[kMaxManifoldPoints];
    float impulses[kMaxManifoldPoints] = {};
};

using ContactEventCallback = void (*)(void* object, const ContactSignalEvent& event);
using ManifoldEventCallback = void (*)(void* object, ManifoldEvent& event);
using ContactImpulseEventCallback = void (*)(void* object, const ContactImpulseEvent& event);

class World;
class TaskGraph;
class HitCollector;
class BodyCollector;
class QueryFilter;
struct RayQuery;
struct ShapeCastQuery;
struct AabbQuery;
struct ClosestPointsQuery;
struct WorldNative;

// Reads bodies and runs queries. Any number of threads may use one reader at once while no
// writer or step runs.
class Reader {
public:
    bool IsValid(BodyId body) const;
    // In the world and not static.
    bool IsSimulated(BodyId body) const;
    bool IsAdded(BodyId body) const;
    // Enabled: added to the world (the second flag word's `kBodySecondEnabled`).
    bool IsEnabled(BodyId body) const { return IsAdded(body); }
    uint32_t SecondFlags(BodyId body) const { return IsAdded(body) ? kBodySecondEnabled : 0u; }
    uint32_t Flags(BodyId body) const;  // 0 for a stale id
    MotionType Motion(BodyId body) const;
    uint64_t UserData(BodyId body) const;
    uint32_t FilterWord(BodyId body) const;
    uint8_t LayerOf(BodyId body) const;
    uint16_t MaterialOf(BodyId body) const;
    const Shape* ShapeOf(BodyId body) const;
    bool Transform(BodyId body, BodyTransform* out) const;
    bool Velocity(BodyId body, Vec4* linear, Vec4* angular) const;
    float Mass(BodyId body) const;
    BodyId AttachParent(BodyId body) const;

    int32_t BodyCount() const;
    int32_t BodyCapacity() const;
    int32_t MotionCount() const;  // non-static bodies + 1
    int32_t MotionCapacity() const;
    int32_t ConstraintCount() const;
    int32_t ConstraintCapacity() const;
    const Layer& GetLayer(int index) const;
    const Material* GetMaterial(uint16_t id) const;
    const MotionProperties* GetMotionProperties(uint16_t id) const;
    uint32_t ContextSize() const;

    // Queries (kit_query.h). Each answers false for bad input (non-finite values, a null
    // shape) without touching the collector.
    bool CastRay(const RayQuery& query, HitCollector& hits) const;
    bool CastShape(const ShapeCastQuery& query, HitCollector& hits, HitCollector* startHits = nullptr) const;
    bool QueryAabb(const AabbQuery& query, HitCollector& hits) const;
    bool QueryAabbBodies(const AabbQuery& query, BodyCollector& bodies) const;
    bool ClosestPoints(const ClosestPointsQuery& query, HitCollector& hits) const;

protected:
    explicit Reader(WorldNative* native) : m_native(native) {}
    WorldNative* m_native;
};

// Creates, changes and removes bodies. One thread at a time, never during a step or a query.
class Writer : public Reader {
public:
    // -1 when the store or the motions are full, the shape is null or a value is not finite.
    BodyId CreateBody(const BodyDesc& desc, bool addToWorld);
    bool DestroyBody(BodyId body);
    bool AddBody(BodyId body);
    bool RemoveBody(BodyId body);
    bool SetTransform(BodyId body, const double position[3], Quat rotation, bool reset = false);
    bool SetPosition(BodyId body, const double position[3]);
    bool SetVelocity(BodyId body, Vec4 linear, Vec4 angular);
    bool SetMotion(BodyId body, MotionType motion, float mass = -1.0f);
    bool SetShape(BodyId body, Shape* shape);
    bool SetFilterWord(BodyId body, uint32_t word);
    bool SetUserData(BodyId body, uint64_t value);
    bool SetMaterial(BodyId body, uint16_t material);
    bool SetMotionProperties(BodyId body, uint16_t properties);
    // Only the flags outside `kBodyStateFlags`; DONT_COLLIDE drops the body's pairs at once.
    bool EnableFlags(BodyId body, uint32_t flags);
    bool DisableFlags(BodyId body, uint32_t flags);
    bool ApplyLinearImpulse(BodyId body, Vec4 impulse);
    bool ApplyAngularImpulse(BodyId body, Vec4 impulse);
    bool ApplyImpulseAt(BodyId body, Vec4 impulse, Vec4 worldPoint);
    bool SetActive(BodyId body, bool active);
    // Clears forces, drops the body's contact manifolds and activates it.
    bool ResetBody(BodyId body);
    // The child follows the parent at its present relative transform after every move and step.
    bool Attach(BodyId child, BodyId parent);
    bool Detach(BodyId child);
    // Bodies of one joined pair never collide (the constraints of a ragdoll join its bodies).
    bool SetPairJoined(BodyId a, BodyId b, bool joined);

    // Body events reach a body's subscribers while the body has any of the event kind's flags
    // (contact signals `kBodyContactSignals`, manifold `kBodyManifoldEvents`, impulse
    // `kBodyImpulseEvents`). The newest subscriber hears first. False for a stale id or, when
    // unsubscribing, an unknown subscription.
    bool SubscribeContactEvents(BodyId body, void* object, ContactEventCallback callback);
    bool UnsubscribeContactEvents(BodyId body, void* object, ContactEventCallback callback);
    bool SubscribeManifoldEvents(BodyId body, void* object, ManifoldEventCallback callback);
    bool UnsubscribeManifoldEvents(BodyId body, void* object, ManifoldEventCallback callback);
    bool SubscribeImpulseEvents(BodyId body, void* object, ContactImpulseEventCallback callback);
    bool UnsubscribeImpulseEvents(BodyId body, void* object, ContactImpulseEventCallback callback);

    void SetLayer(int index, const Layer& layer);
    uint16_t AddMaterial(const Material& material);  // 0xFFFF when the table is full
    uint16_t AddMotionProperties(const MotionProperties& properties);
    void SetBodyChangeListener(BodyChangeListener* listener);

protected:
    explicit Writer(WorldNative* native) : Reader(native) {}
};

// Serialises body creation and destruction of one world between threads that each hold only
// shared access to it.
class BodyStoreLock {
public:
    explicit BodyStoreLock(World& world);
    ~BodyStoreLock();
    BodyStoreLock(const BodyStoreLock&) = delete;
    BodyStoreLock& operator=(const BodyStoreLock&) = delete;

private:
    std::mutex& m_mutex;
};

// When set, steps of all worlds take turns (a fallback should stepping two worlds at once ever
// misbehave); by default two worlds may step on two threads at once.
void SetSerialWorldSteps(bool serial);

class World final : private Writer {
public:
    // Null for a bad description (negative capacities, a buffer too small or misaligned).
    static std::unique_ptr<World> Create(const WorldDesc& desc);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static size_t BodyRecordSize();

    const Reader& GetReader() const { return *this; }
    Writer& GetWriter() { return *this; }

    // Advances the world by dt seconds in one tick: keyframed bodies move by their velocity
    // first, then collide and solve, then attached bodies follow their parents.
    bool Step(float dt);
    // Adds the phases of one `Step(dt)` to a graph (keyframed motion; collide and solve;
    // attachments), each one serial task. The world must outlive the graph's run.
    void AddStepTasks(TaskGraph& graph, float dt);
    // Moves every body (statics too) by v and their bounds with them.
    bool Shift(Vec4 v);
    // Flushes the broad phase's pair cache after filter changes.
    void UpdateBroadPhase();

    // Step signals, in the order a step raises them: before the tick with the step's input;
    // after the narrow phase (manifold and contact events are out by then); after the solver;
    // after the tick (impulse events are out by then).
    Signal<World*, const StepInfo&>& PreStep();
    Signal<World*>& PostCollide();
    Signal<World*>& PostSolve();
    Signal<World*, const StepInfo&>& PostStep();

    // Hands a contact found outside the narrow phase (a character mover's) to the manifold
    // subscribers of both bodies, as a `Dispatched` manifold event. Meant for `PostCollide`
    // handlers; false for stale ids or a point count outside 0..4.
    bool DispatchContactEvent(ManifoldEvent& event);

    WorldNative& Native() const { return *m_native; }

private:
    friend class BodyStoreLock;
    explicit World(WorldNative* native);
    void MoveKeyframed(float dt);
    float m_taskDt = 0.0f;
};

}  // namespace kit
