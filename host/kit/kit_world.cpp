#include "host/kit/kit_world.h"

#include "host/kit/kit_task.h"
#include "host/kit/kit_world_native.h"

#include <cmath>
#include <cstring>
#include <new>

namespace kit {

namespace {

std::mutex g_serialStepMutex;
std::atomic<bool> g_serialSteps{false};

float Combine(CombinePolicy policy, float a, float b)
{
    switch (policy) {
    case CombinePolicy::Average:
        return 0.5f * (a + b);
    case CombinePolicy::Min:
        return a < b ? a : b;
    case CombinePolicy::Max:
        return a > b ? a : b;
    case CombinePolicy::Multiply:
        return a * b;
    }
    return a * b;
}

// Materials are applied per contact point as the narrow phase adds it.
bool ApplyMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                    const btCollisionObjectWrapper* b, int, int)
{
    const btCollisionObject* oa = a->getCollisionObject();
    const btCollisionObject* ob = b->getCollisionObject();
    auto* world = static_cast<WorldNative*>(oa->getUserPointer());
    if (world == nullptr || world != ob->getUserPointer())
        return false;
    const BodyRecord* ra = WorldNative::RecordOf(oa);
    const BodyRecord* rb = WorldNative::RecordOf(ob);
    if (ra == nullptr || rb == nullptr)
        return false;
    const Material* ma = world->materials.size() > ra->material ? &world->materials[ra->material] : nullptr;
    const Material* mb = world->materials.size() > rb->material ? &world->materials[rb->material] : nullptr;
    if (ma == nullptr || mb == nullptr)
        return false;
    // The stronger policy of the two wins (Multiply over Max over Min over Average).
    const CombinePolicy fp = ma->frictionPolicy > mb->frictionPolicy ? ma->frictionPolicy : mb->frictionPolicy;
    const CombinePolicy rp =
        ma->restitutionPolicy > mb->restitutionPolicy ? ma->restitutionPolicy : mb->restitutionPolicy;
    point.m_combinedFriction = Combine(fp, FromHalf(ma->friction), FromHalf(mb->friction));
    point.m_combinedRestitution = Combine(rp, FromHalf(ma->restitution), FromHalf(mb->restitution));
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

uint16_t ToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFFu) - 127 + 15;
    uint32_t mantissa = bits & 0x7FFFFFu;
    if (((bits >> 23) & 0xFFu) == 0xFFu)
        return static_cast<uint16_t>(sign | 0x7C00u | (mantissa != 0 ? 0x200u : 0u));
    if (exponent >= 31)
        return static_cast<uint16_t>(sign | 0x7C00u);
    if (exponent <= 0) {
        if (exponent < -10)
            return static_cast<uint16_t>(sign);
        mantissa |= 0x800000u;
        const uint32_t shift = static_cast<uint32_t>(14 - exponent);
        uint32_t half = mantissa >> shift;
        if ((mantissa >> (shift - 1)) & 1u)
            ++half;
        return static_cast<uint16_t>(sign | half);
    }
    uint32_t half = sign | static_cast<uint32_t>(exponent) << 10 | mantissa >> 13;
    if (mantissa & 0x1000u)
        ++half;  // round half up; a carry into the exponent is the right answer
    return static_cast<uint16_t>(half);
}

float FromHalf(uint16_t half)
{
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    uint32_t bits;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {
            exponent = 127 - 15 + 1;
            while ((mantissa & 0x400u) == 0) {
                mantissa <<= 1;
                --exponent;
            }
            bits = sign | exponent << 23 | (mantissa & 0x3FFu) << 13;
        }
    } else if (exponent == 31) {
        bits = sign | 0x7F800000u | mantissa << 13;
    } else {
        bits = sign | (exponent - 15 + 127) << 23 | mantissa << 13;
    }
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

uint64_t JoinedPairKey(int32_t slotA, int32_t slotB)
{
    const uint32_t lo = static_cast<uint32_t>(slotA < slotB ? slotA : slotB);
    const uint32_t hi = static_cast<uint32_t>(slotA < slotB ? slotB : slotA);
    return static_cast<uint64_t>(hi) << 32 | lo;
}

bool WorldOverlapFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const
{
    const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
    const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
    const BodyRecord* ra = WorldNative::RecordOf(oa);
    const BodyRecord* rb = WorldNative::RecordOf(ob);
    if (ra == nullptr || rb == nullptr)
        return false;
    if (((ra->flags | rb->flags) & kBodyDontCollide) != 0)
        return false;
    if (ra->motion != MotionType::Dynamic && rb->motion != MotionType::Dynamic)
        return false;
    const Layer& la = world.layers[ra->layer];
    const Layer& lb = world.layers[rb->layer];
    if (((la.collideWith >> (lb.kind & 63)) & 1) == 0 || ((lb.collideWith >> (la.kind & 63)) & 1) == 0)
        return false;
    if (!world.joinedPairs.empty() &&
        world.joinedPairs.count(JoinedPairKey(WorldNative::SlotOf(oa), WorldNative::SlotOf(ob))) != 0)
        return false;
    const CollisionFilter* filter = world.desc.collisionFilter;
    return filter == nullptr || filter->IsCollisionEnabled(ra->filterWord, rb->filterWord);
}

// ---------------------------------------------------------------------------------------------

WorldNative::WorldNative(const WorldDesc& d)
    : desc(d),
      dispatcher(&configuration),
      world(*this, &dispatcher, &broadphase, &solver, &configuration),
      overlapFilter(*this)
{
    world.setGravity(ToNative(d.gravity));
    btContactSolverInfo& info = world.getSolverInfo();
    info.m_numIterations = d.solverIterations;
    info.m_tau = d.solverTau;
    info.m_damping = d.solverDamping;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&overlapFilter);
    gContactAddedCallback = &ApplyMaterials;
    layers[kLayerDynamic].kind = kLayerDynamic;
    layers[kLayerKeyframed].kind = kLayerKeyframed;
    layers[kLayerStatic].kind = kLayerStatic;
    layers[kLayerDontCollide] = {kLayerDontCollide, 0, 0};
    materials.push_back(Material{});
    motionProperties.push_back(MotionProperties{});
    InstallStepCallbacks();
}

WorldNative::~WorldNative()
{
    for (int32_t i = 0; i < capacity; ++i) {
        BodyRecord& r = records[i];
        if (r.used && r.added)
            world.removeRigidBody(r.body.get());
    }
    if (ownsRecords) {
        delete[] records;
    } else {
        for (int32_t i = 0; i < capacity; ++i)
            records[i].~BodyRecord();
    }
}

BodyRecord* WorldNative::Find(BodyId id) const
{
    if (id < 0)
        return nullptr;
    const int64_t slot = id & 0xFFFFFFFF;
    if (slot >= capacity)
        return nullptr;
    BodyRecord& r = records[slot];
    if (!r.used || r.generation != static_cast<uint32_t>(static_cast<uint64_t>(id) >> 32))
        return nullptr;
    return &r;
}

BodyRecord* WorldNative::RecordOf(const btCollisionObject* object)
{
    auto* w = static_cast<WorldNative*>(object->getUserPointer());
    const int slot = object->getUserIndex();
    if (w == nullptr || slot < 0 || slot >= w->capacity)
        return nullptr;
    return &w->records[slot];
}

btTransform WorldNative::BodyTransformOf(const BodyRecord& r) const
{
    const ShapeNative& n = r.shape->Native();
    const btTransform& t = r.body->getWorldTransform();
    return n.hasOffset ? t * n.offset.inverse() : t;
}

void WorldNative::PlaceBody(BodyRecord& r, const btTransform& bodyTransform)
{
    const btTransform placed = PlaceNative(r.shape->Native(), bodyTransform);
    r.body->setWorldTransform(placed);
    r.body->setInterpolationWorldTransform(placed);
    if (r.added)
        world.updateSingleAabb(r.body.get());
}

void WorldNative::AddToNative(BodyRecord& r)
{
    world.addRigidBody(r.body.get());
    if (r.motion == MotionType::Keyframed)
        keyframed.push_back(r.body->getUserIndex());
    // The world's gravity goes to each body times its gravity factor.
    const MotionProperties& mp = motionProperties[r.motionProperties];
    r.body->setGravity(world.getGravity() * mp.gravityFactor);
}

void WorldNative::RemoveFromNative(BodyRecord& r)
{
    world.removeRigidBody(r.body.get());
    const int32_t slot = r.body->getUserIndex();
    for (size_t i = 0; i < keyframed.size(); ++i) {
        if (keyframed[i] == slot) {
            keyframed[i] = keyframed.back();
            keyframed.pop_back();
            break;
        }
    }
}

void WorldNative::Reinsert(BodyRecord& r)
{
    if (!r.added)
        return;
    const btVector3 linear = r.body->getLinearVelocity();
    const btVector3 angular = r.body->getAngularVelocity();
    const int state = r.body->getActivationState();
    RemoveFromNative(r);
    AddToNative(r);
    r.body->setLinearVelocity(linear);
    r.body->setAngularVelocity(angular);
    r.body->forceActivationState(state);
}

void WorldNative::ApplyMotion(BodyRecord& r)
{
    btRigidBody& b = *r.body;
    int cf = b.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    cf |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    r.flags &= ~(kBodyIsStatic | kBodyIsDynamic | kBodyIsKeyframed);
    switch (r.motion) {
    case MotionType::Static:
        cf |= btCollisionObject::CF_STATIC_OBJECT;
        b.setMassProps(0.0f, btVector3(0, 0, 0));
        b.setLinearVelocity(btVector3(0, 0, 0));
        b.setAngularVelocity(btVector3(0, 0, 0));
        r.flags |= kBodyIsStatic;
        break;
    case MotionType::Keyframed:
        cf |= btCollisionObject::CF_KINEMATIC_OBJECT;
        b.setMassProps(0.0f, btVector3(0, 0, 0));
        r.flags |= kBodyIsKeyframed;
        break;
    case MotionType::Dynamic: {
        btVector3 inertia(0, 0, 0);
        if (r.shape->IsConvex() || r.shape->Type() == ShapeType::Compound)
            r.shape->Native().shape->calculateLocalInertia(r.mass, inertia);
        b.setMassProps(r.mass, inertia);
        r.flags |= kBodyIsDynamic;
        break;
    }
    }
    b.setCollisionFlags(cf);
    b.setAngularFactor(btVector3(r.inertiaLanes.x != 0.0f ? 1.0f : 0.0f, r.inertiaLanes.y != 0.0f ? 1.0f : 0.0f,
                                 r.inertiaLanes.z != 0.0f ? 1.0f : 0.0f));
    b.updateInertiaTensor();
    const MotionProperties& mp = motionProperties[r.motionProperties];
    b.setDamping(mp.linearDamping, mp.angularDamping);
    b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(world.getGravity() * mp.gravityFactor);
    if (r.motion == MotionType::Keyframed)
        b.forceActivationState(DISABLE_DEACTIVATION);
    else if (b.getActivationState() == DISABLE_DEACTIVATION)
        b.forceActivationState(ACTIVE_TAG);
}

void WorldNative::FollowParent(BodyRecord& child)
{
    const BodyRecord* parent = Find(child.parent);
    if (parent == nullptr)
        return;
    PlaceBody(child, BodyTransformOf(*parent) * child.fromParent);
}

void WorldNative::FollowParents()
{
    // Parents first: a chain settles in as many passes as it is deep; attachments here are
    // one level (children of a controller body), so one pass in list order suffices.
    for (int32_t slot : attached)
        FollowParent(records[slot]);
}

namespace {

btDefaultCollisionConstructionInfo SmallPools()
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 16;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 32;
    return info;
}

}  // namespace

QueryDispatch::QueryDispatch() : configuration(SmallPools()) {}

std::unique_ptr<QueryDispatch> WorldNative::TakeQueryDispatch()
{
    {
        std::lock_guard<std::mutex> lock(queryDispatchLock);
        if (!queryDispatches.empty()) {
            std::unique_ptr<QueryDispatch> d = std::move(queryDispatches.back());
            queryDispatches.pop_back();
            return d;
        }
    }
    return std::make_unique<QueryDispatch>();
}

void WorldNative::ReturnQueryDispatch(std::unique_ptr<QueryDispatch> dispatch)
{
    std::lock_guard<std::mutex> lock(queryDispatchLock);
    queryDispatches.push_back(std::move(dispatch));
}

// ---------------------------------------------------------------------------------------------

World::World(WorldNative* native) : Writer(native)
{
    native->owner = this;
}

World::~World()
{
    delete m_native;
}

size_t World::BodyRecordSize()
{
    return sizeof(BodyRecord);
}

std::unique_ptr<World> World::Create(const WorldDesc& desc)
{
    if (desc.bodyCapacity < 0 || desc.motionCapacity < 0 || desc.constraintCapacity < 0 ||
        desc.solverIterations < 1 || !desc.gravity.IsFinite3())
        return nullptr;
    if (desc.bodyBuffer != nullptr &&
        (reinterpret_cast<uintptr_t>(desc.bodyBuffer) % alignof(BodyRecord) != 0 ||
         desc.bodyBufferSize < static_cast<size_t>(desc.bodyCapacity) * sizeof(BodyRecord)))
        return nullptr;
    auto* native = new (std::nothrow) WorldNative(desc);
    if (native == nullptr)
        return nullptr;
    native->capacity = desc.bodyCapacity;
    if (desc.bodyBuffer != nullptr) {
        native->records = static_cast<BodyRecord*>(desc.bodyBuffer);
        for (int32_t i = 0; i < desc.bodyCapacity; ++i)
            new (&native->records[i]) BodyRecord;
    } else {
        native->records = new (std::nothrow) BodyRecord[static_cast<size_t>(desc.bodyCapacity)];
        native->ownsRecords = true;
        if (native->records == nullptr && desc.bodyCapacity > 0) {
            native->capacity = 0;
            delete native;
            return nullptr;
        }
    }
    native->freeSlots.reserve(static_cast<size_t>(desc.bodyCapacity));
    for (int32_t i = desc.bodyCapacity - 1; i >= 0; --i)
        native->freeSlots.push_back(i);
    return std::unique_ptr<World>(new World(native));
}

void SetSerialWorldSteps(bool serial)
{
    g_serialSteps.store(serial);
}

bool World::Step(float dt)
{
    if (!std::isfinite(dt) || dt <= 0.0f)
        return false;
    std::unique_lock<std::mutex> serial(g_serialStepMutex, std::defer_lock);
    if (g_serialSteps.load())
        serial.lock();
    MoveKeyframed(dt);
    m_native->world.stepSimulation(dt, 0);
    m_native->FollowParents();
    return true;
}

void World::MoveKeyframed(float dt)
{
    WorldNative& w = *m_native;
    // Keyframed bodies move by their own velocity before the tick; the solver reads their
    // velocity back from the move. Only the world's keyframed bodies are visited: scanning
    // every record each step was a measurable part of the step of a large resting scene.
    for (int32_t slot : w.keyframed) {
        BodyRecord& r = w.records[slot];
        if (r.parent != kInvalidBodyId)
            continue;
        btTransform next;
        btTransformUtil::integrateTransform(r.body->getWorldTransform(), ToNative(r.keyframedLinear),
                                            ToNative(r.keyframedAngular), dt, next);
        r.body->setWorldTransform(next);
    }
}

void World::AddStepTasks(TaskGraph& graph, float dt)
{
    if (!std::isfinite(dt) || dt <= 0.0f)
        return;
    m_taskDt = dt;
    graph.AddTask([](void* c) { auto* w = static_cast<World*>(c); w->MoveKeyframed(w->m_taskDt); }, this);
    graph.AddTask(
        [](void* c) {
            auto* w = static_cast<World*>(c);
            std::unique_lock<std::mutex> serial(g_serialStepMutex, std::defer_lock);
            if (g_serialSteps.load())
                serial.lock();
            w->m_native->world.stepSimulation(w->m_taskDt, 0);
        },
        this);
    graph.AddTask([](void* c) { static_cast<World*>(c)->m_native->FollowParents(); }, this);
}

bool World::Shift(Vec4 v)
{
    if (!v.IsFinite3())
        return false;
    WorldNative& w = *m_native;
    const btVector3 d = ToNative(v);
    for (int32_t i = 0; i < w.capacity; ++i) {
        BodyRecord& r = w.records[i];
        if (!r.used)
            continue;
        btTransform t = r.body->getWorldTransform();
        t.setOrigin(t.getOrigin() + d);
        r.body->setWorldTransform(t);
        btTransform it = r.body->getInterpolationWorldTransform();
        it.setOrigin(it.getOrigin() + d);
        r.body->setInterpolationWorldTransform(it);
        if (r.added)
            w.world.updateSingleAabb(r.body.get());
    }
    return true;
}

void World::UpdateBroadPhase()
{
    struct Refuse final : btOverlapCallback {
        explicit Refuse(const WorldOverlapFilter& f) : filter(f) {}
        bool processOverlap(btBroadphasePair& pair) override
        {
            return !filter.needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1);
        }
        const WorldOverlapFilter& filter;
    } refuse(m_native->overlapFilter);
    m_native->broadphase.getOverlappingPairCache()->processAllOverlappingPairs(&refuse, &m_native->dispatcher);
}

BodyStoreLock::BodyStoreLock(World& world) : m_mutex(world.Native().storeMutex)
{
    m_mutex.lock();
}

BodyStoreLock::~BodyStoreLock()
{
    m_mutex.unlock();
}

}  // namespace kit
