// Physics world benchmarks against the bare native library in the same run.
//  - Step of the world system (world 0: scene S1 of the kit's own benchmark, 10,000 static
//    boxes, 2,000 dynamic boxes resting on them and a 256 x 256 height field; world 1: 5,000
//    keyframed DONT_COLLIDE part bodies) against bare Bullet stepping two such worlds one
//    after the other (target: at most 1.2x its time).
//  - CreateShapeCached on boxes that hit the cache 99 times in 100 against `new btBoxShape`
//    and delete (target: at least 2x its rate).
//  - CastClosestHit of a ray down into world 0 of the same scene against the bare library's
//    closest rayTest over the same rays (target: at least 0.5x its rate), and from 1 and 8
//    threads at once (target: 8 threads at least 0.6 x min(cores, 8) x the one-thread rate).
#include "host/kit/kit_shape.h"
#include "host/kit/kit_world.h"
#include "host/thread/HostThread.h"
#include "physics/PhysicsStartup.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/CastRequest.h"
#include "physics/PhysicsWorldSystem.h"
#include "physics/ShapeBuilder.h"
#include "platform/core/DeltaTimer.h"
#include "platform/jobs/JobWorkerPool.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <mutex>
#include <thread>
#include <memory>
#include <vector>

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kHillSide = 256;
constexpr int kPartBodies = 5000;
constexpr uint32_t kCastLayerWord = 1u << 14;  // world 0, layer 0
constexpr int kCastRays = 1024;

float HillHeight(int c, int r) { return std::sin(0.11f * c) + std::cos(0.07f * r); }

class Hills final : public kit::HeightSource {
public:
    int Columns() const override { return kHillSide; }
    int Rows() const override { return kHillSide; }
    float Height(int c, int r) const override { return HillHeight(c, r); }
    float MinHeight() const override { return -2.0f; }
    float MaxHeight() const override { return 2.0f; }
};

struct Place {
    double x, y, z;
};

Place StaticBoxAt(int i) { return {2.0 * (i % 100), 0.0, 2.0 * (i / 100)}; }
Place DynamicBoxAt(int i) { return {2.0 * ((i * 5) % 100), 0.9, 2.0 * ((i * 5) / 100)}; }
Place PartAt(int i) { return {0.5 * (i % 100), 50.0 + 0.5 * (i / 100), -40.0}; }

struct SystemScene {
    SystemScene()
    {
        pool.Start(host::kThreadPriorityNormal, 4, 0);
        StartPhysics(&pool);
        system = PhysicsWorldSystem::Get();
        timer.delta = 5000;  // 1/60 s
        system->SetFrameTimer(&timer);
        PhysicsWorldConfig config;
        config.bodyCapacity = 16384;
        config.motionCapacity = 8192;
        system->CreateWorlds(config);
        kit::ShapeRef staticBox = kit::ShapeRef::Adopt(kit::MakeBox(kit::Vec4(0.5f, 0.5f, 0.5f)));
        kit::ShapeRef dynamicBox = kit::ShapeRef::Adopt(kit::MakeBox(kit::Vec4(0.4f, 0.4f, 0.4f)));
        kit::ShapeRef field = kit::ShapeRef::Adopt(kit::MakeHeightField(hills, kit::Vec4(1, 1, 1)));
        kit::ShapeRef part = kit::ShapeRef::Adopt(kit::MakeBox(kit::Vec4(0.2f, 0.2f, 0.2f)));
        // World 0's shapes are on layer 0 (their bodies have group 0, so the shapes' words
        // decide), so that casts on layer mask 1 see them.
        for (kit::Shape* shape : {staticBox.Get(), dynamicBox.Get(), field.Get()})
            shape->SetUserData(MakeShapeUserData(0, kCastLayerWord));
        {
            PhysicsWorldWriteAccess access(0);
            kit::Writer& w = *access.GetWriter();
            for (int i = 0; i < 10000; ++i)
                Add(w, staticBox.Get(), StaticBoxAt(i), kit::MotionType::Static, 0);
            for (int i = 0; i < 2000; ++i)
                Add(w, dynamicBox.Get(), DynamicBoxAt(i), kit::MotionType::Dynamic, 0);
            Add(w, field.Get(), {-20.0, -10.0, -20.0}, kit::MotionType::Static, 0);
        }
        {
            PhysicsWorldWriteAccess access(1);
            kit::Writer& w = *access.GetWriter();
            for (int i = 0; i < kPartBodies; ++i) {
                const kit::BodyId id = Add(w, part.Get(), PartAt(i), kit::MotionType::Keyframed, kit::kBodyDontCollide);
                w.SetVelocity(id, kit::Vec4(0.1f, 0.0f, 0.0f), kit::Vec4());
            }
        }
        for (int i = 0; i < 120; ++i)
            system->Step();
    }
    ~SystemScene()
    {
        StopPhysics();
        pool.Stop();
    }
    static kit::BodyId Add(kit::Writer& w, kit::Shape* shape, Place p, kit::MotionType motion, uint32_t flags)
    {
        kit::BodyDesc d;
        d.shape = shape;
        d.position[0] = p.x;
        d.position[1] = p.y;
        d.position[2] = p.z;
        d.motion = motion;
        d.flags = flags;
        d.userData = 1;  // an owner, for the casts
        return w.CreateBody(d, true);
    }
    Hills hills;
    JobWorkerPool pool;
    PhysicsWorldSystem* system = nullptr;
    DeltaTimer timer;
};

struct BareWorld {
    BareWorld()
    {
        world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &configuration);
        world->setGravity(btVector3(0, -9.81f, 0));
        world->getSolverInfo().m_numIterations = 8;
        world->getSolverInfo().m_tau = 0.9f;
        world->getSolverInfo().m_damping = 1.1f;
    }
    ~BareWorld()
    {
        for (auto& b : bodies)
            world->removeRigidBody(b.get());
    }
    btRigidBody* Add(btCollisionShape* shape, Place p, float mass, int group = 1, int mask = -1)
    {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f)
            shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                            btVector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z))));
        world->addRigidBody(body.get(), group, mask);
        bodies.push_back(std::move(body));
        return bodies.back().get();
    }
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

struct BareScene {
    BareScene() : staticBox(btVector3(0.5f, 0.5f, 0.5f)), dynamicBox(btVector3(0.4f, 0.4f, 0.4f)), part(btVector3(0.2f, 0.2f, 0.2f))
    {
        for (int r = 0; r < kHillSide; ++r)
            for (int c = 0; c < kHillSide; ++c)
                heights.push_back(HillHeight(c, r));
        field = std::make_unique<btHeightfieldTerrainShape>(kHillSide, kHillSide, heights.data(), 1.0f, -2.0f, 2.0f, 1, PHY_FLOAT, false);
        for (int i = 0; i < 10000; ++i)
            scene.Add(&staticBox, StaticBoxAt(i), 0.0f);
        for (int i = 0; i < 2000; ++i)
            scene.Add(&dynamicBox, DynamicBoxAt(i), 1.0f);
        // The native height field is centred on its bounds; ours starts at sample (0, 0).
        scene.Add(field.get(), {-20.0 + 127.5, -10.0, -20.0 + 127.5}, 0.0f);
        for (int i = 0; i < kPartBodies; ++i) {
            btRigidBody* body = parts.Add(&part, PartAt(i), 0.0f, 2, 0);
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT |
                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
            body->setActivationState(DISABLE_DEACTIVATION);
            partBodies.push_back(body);
        }
        for (int i = 0; i < 120; ++i)
            Step();
    }
    void Step()
    {
        scene.world->stepSimulation(kStep, 0);
        // Keyframed parts move by their velocity, as the kit's keyframed bodies do.
        for (btRigidBody* body : partBodies) {
            btTransform t = body->getWorldTransform();
            t.setOrigin(t.getOrigin() + btVector3(0.1f * kStep, 0, 0));
            body->setWorldTransform(t);
        }
        parts.world->stepSimulation(kStep, 0);
    }
    btBoxShape staticBox, dynamicBox, part;
    std::vector<float> heights;
    std::unique_ptr<btHeightfieldTerrainShape> field;
    BareWorld scene;
    BareWorld parts;
    std::vector<btRigidBody*> partBodies;
};

void BM_WorldSystemStep(benchmark::State& state)
{
    SystemScene scene;
    for (auto _ : state)
        scene.system->Step();
}
BENCHMARK(BM_WorldSystemStep)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_BareTwoWorldSteps(benchmark::State& state)
{
    BareScene scene;
    for (auto _ : state)
        scene.Step();
}
BENCHMARK(BM_BareTwoWorldSteps)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_CreateShapeCachedBoxes(benchmark::State& state)
{
    StartPhysics(nullptr);
    ShapeBuilder* builder = PhysicsWorldSystem::Get()->GetShapeBuilder();
    BodyShapeDesc box;
    box.kind = BodyShapeDesc::kBox;
    // 99 sizes that bodies hold (one reference each, as a body would) and ask for again and
    // again; every hundredth request a size never asked before, which the caller drops at
    // once. The world system's garbage collection sweeps the cache now and then: here every
    // 4096 requests, inside the timing.
    std::vector<kit::ShapeRef> bodies;
    for (uint32_t slot = 0; slot < 99; ++slot) {
        const float size = 0.1f + 0.05f * static_cast<float>(slot);
        box.params.box = {{size, 0.5f, size}};
        bodies.push_back(kit::ShapeRef::Adopt(builder->CreateShapeCached(box, 0x120ull << 32)));
    }
    uint64_t request = 0;
    float fresh = 10.0f;
    for (auto _ : state) {
        const uint32_t slot = static_cast<uint32_t>(request++ % 100);
        const float size = slot == 99 ? (fresh += 0.01f) : 0.1f + 0.05f * static_cast<float>(slot);
        box.params.box = {{size, 0.5f, size}};
        kit::Shape* shape = builder->CreateShapeCached(box, 0x120ull << 32);
        benchmark::DoNotOptimize(shape);
        shape->RemoveReference();
        if ((request & 4095) == 0)
            builder->ReleaseUnused();
    }
    bodies.clear();
    StopPhysics();
}
BENCHMARK(BM_CreateShapeCachedBoxes);

void BM_BareNewBoxShape(benchmark::State& state)
{
    uint64_t request = 0;
    float fresh = 10.0f;
    for (auto _ : state) {
        const uint32_t slot = static_cast<uint32_t>(request++ % 100);
        const float size = slot == 99 ? (fresh += 0.01f) : 0.1f + 0.05f * static_cast<float>(slot);
        auto* shape = new btBoxShape(btVector3(size, 0.5f, size));
        benchmark::DoNotOptimize(shape);
        delete shape;
    }
}
BENCHMARK(BM_BareNewBoxShape);

// Downward rays, the same for both sides.
struct CastRay {
    float x, z;
};

std::vector<CastRay> MakeCastRays()
{
    std::vector<CastRay> rays;
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    // Over the boxes (within 0.3 of a static box's centre), so that every ray hits an owned
    // box on both sides; the height field under the gaps carries no cell attributes here.
    for (int i = 0; i < kCastRays; ++i) {
        const float x = 2.0f * std::floor(100.0f * next()) + 0.6f * next() - 0.3f;
        const float z = 2.0f * std::floor(100.0f * next()) + 0.6f * next() - 0.3f;
        rays.push_back({x, z});
    }
    return rays;
}

CastRequest DownRequest(const CastRay& ray)
{
    CastRequest r;
    r.start = {ray.x, 10.0f, ray.z};
    r.end = {ray.x, -20.0f, ray.z};
    r.layerMask = 1;
    return r;
}

void BM_CastClosestHitRay(benchmark::State& state)
{
    SystemScene scene;
    const std::vector<CastRay> rays = MakeCastRays();
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        CastHit hit;
        hits += scene.system->CastClosestHit(DownRequest(rays[i++ % rays.size()]), &hit) ? 1 : 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CastClosestHitRay)->MinTime(2.0);

void BM_BareClosestRayTest(benchmark::State& state)
{
    BareScene scene;
    const std::vector<CastRay> rays = MakeCastRays();
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        const CastRay& ray = rays[i++ % rays.size()];
        const btVector3 from(ray.x, 10.0f, ray.z);
        const btVector3 to(ray.x, -20.0f, ray.z);
        btCollisionWorld::ClosestRayResultCallback closest(from, to);
        scene.scene.world->rayTest(from, to, closest);
        hits += closest.hasHit() ? 1 : 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BareClosestRayTest)->MinTime(2.0);

// One scene for every thread count (built once, kept to the end of the run).
SystemScene& SharedCastScene()
{
    static SystemScene* scene = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { scene = new SystemScene; });
    return *scene;
}

void BM_CastClosestHitThreads(benchmark::State& state)
{
    SystemScene& scene = SharedCastScene();
    const std::vector<CastRay> rays = MakeCastRays();
    size_t i = static_cast<size_t>(state.thread_index()) * 97;
    for (auto _ : state) {
        CastHit hit;
        benchmark::DoNotOptimize(scene.system->CastClosestHit(DownRequest(rays[i++ % rays.size()]), &hit));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CastClosestHitThreads)->Threads(1)->Threads(8)->UseRealTime()->MinTime(2.0);

}  // namespace
