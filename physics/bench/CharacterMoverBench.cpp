// Character mover benchmarks against the bare native library in the same run.
//  - One mover's step (Step and CheckSupport of a hull mover walking across a field of steps
//    and walls) against the bare library issuing the same number of capsule convexSweepTest
//    and rayTest calls along the same path (target: at most 3x their time). The mover's calls
//    are counted by the kit's query counters.
//  - 200 mover controllers' parallel pre-step list run by the physics task runner on 1 thread
//    and on 8 (7 workers and the calling thread) (target: 8 threads at least
//    0.6 x min(cores, 8) x the one-thread rate).
#include "host/kit/kit_query.h"
#include "host/kit/kit_shape.h"
#include "host/kit/kit_world.h"
#include "host/thread/HostThread.h"
#include "physics/CharacterMover.h"
#include "physics/MoverCharacterController.h"
#include "physics/PhysicsBodyInterface.h"
#include "physics/PhysicsStartup.h"
#include "physics/PhysicsTaskRunner.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/PhysicsWorldSystem.h"
#include "physics/ShapeDescs.h"
#include "platform/core/DeltaTimer.h"
#include "platform/jobs/JobWorkerPool.h"

#include <btBulletDynamicsCommon.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace mover_bench {

constexpr CollisionFilterWord kWord = 1u << 14;
constexpr float kRadius = 0.3f;
constexpr float kHalfHeight = 0.6f;
constexpr int kGrid = 20;
constexpr float kSpacing = 3.0f;
constexpr int kControllers = 200;

// An obstacle of the field: steps of 0.3 and walls of 2 in a grid.
struct Obstacle {
    float x, z, halfHeight;
};

std::vector<Obstacle> Field()
{
    std::vector<Obstacle> field;
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j)
            field.push_back({i * kSpacing + 1.5f, j * kSpacing + 1.0f, (i + j) % 3 == 0 ? 1.0f : 0.15f});
    return field;
}

// The field in world 0 of a started world system.
struct MoverScene {
    explicit MoverScene(int32_t workers)
    {
        pool.Start(host::kThreadPriorityNormal, workers, 0);
        StartPhysics(&pool);
        system = PhysicsWorldSystem::Get();
        timer.delta = 5000;  // 1/60 s
        system->SetFrameTimer(&timer);
        PhysicsWorldConfig config;
        config.bodyCapacity = 4096;
        config.motionCapacity = 1024;
        system->CreateWorlds(config);
        kit::ShapeRef floor = kit::ShapeRef::Adopt(kit::MakeBox(kit::Vec4(100, 0.5f, 100)));
        kit::ShapeRef step = kit::ShapeRef::Adopt(kit::MakeBox(kit::Vec4(0.5f, 0.15f, 0.5f)));
        kit::ShapeRef wall = kit::ShapeRef::Adopt(kit::MakeBox(kit::Vec4(0.5f, 1.0f, 0.5f)));
        for (kit::Shape* shape : {floor.Get(), step.Get(), wall.Get()})
            shape->SetUserData(MakeShapeUserData(0, kWord));
        PhysicsWorldWriteAccess access(0);
        kit::Writer& w = *access.GetWriter();
        Add(w, floor.Get(), 0, -0.5f, 0);
        for (const Obstacle& o : Field())
            Add(w, o.halfHeight > 0.5f ? wall.Get() : step.Get(), o.x, o.halfHeight, o.z);
        own = Add(w, step.Get(), -50, -50, -50);
    }
    ~MoverScene()
    {
        system->SetFrameTimer(nullptr);
        StopPhysics();
        pool.Stop();
    }
    static int64_t Add(kit::Writer& w, kit::Shape* shape, float x, float y, float z)
    {
        kit::BodyDesc d;
        d.shape = shape;
        d.position[0] = x;
        d.position[1] = y;
        d.position[2] = z;
        return w.CreateBody(d, true);
    }
    JobWorkerPool pool;
    PhysicsWorldSystem* system = nullptr;
    DeltaTimer timer;
    int64_t own = -1;
};

MoverParams WalkerParams()
{
    MoverParams params;
    params.shape = MoverShapeParams{MoverShapeParams::kCapsule, kRadius, kHalfHeight, 0.01f, 16};
    params.slopeLimit = 45.0f;
    params.stepHeight = 0.5f;
    params.moverKind = MoverParams::kHullMover;
    return params;
}

// Where the walker of frame i is: along a row of the field, back to the start after 40 m.
kit::Vec4 WalkerFoot(int64_t frame) { return kit::Vec4(static_cast<float>(frame % 1200) * (2.0f / 60.0f), 0, 2.5f, 1); }

// Top-level calls of one mover step, measured by the first benchmark for the bare peer.
double g_castsPerStep = 0.0;
double g_raysPerStep = 0.0;

void BM_MoverStep(benchmark::State& state)
{
    MoverScene scene(2);
    CharacterMover* mover = CreateCharacterMover(WalkerParams(), scene.system->GetWorldPair(),
                                                 scene.system->GetShapeBuilder());
    MoverStepInput input;
    input.ownBody = scene.own;
    input.level = 3;
    input.filterWord = kWord;
    input.velocity = kit::Vec4(2, 0, 0.3f, 0);
    input.foot = WalkerFoot(0);
    input.centre = input.foot + kit::Vec4(0, kRadius + kHalfHeight, 0, 0);
    kit::QueryCounters& counters = kit::ThreadQueryCounters();
    const kit::QueryCounters before = counters;
    int64_t frames = 0;
    for (auto _ : state) {
        MoverStepOutput moved;
        mover->Step(input, &moved);
        input.foot = moved.foot;
        input.centre = moved.centre;
        MoverStepOutput checked;
        mover->CheckSupport(input, &checked);
        input.foot = checked.foot;
        input.centre = checked.centre;
        if (++frames % 1200 == 0) {
            input.foot = WalkerFoot(0);
            input.centre = input.foot + kit::Vec4(0, kRadius + kHalfHeight, 0, 0);
            mover->supportCheckRequested = 1;
        }
        mover->Planes().Clear();
    }
    g_castsPerStep = static_cast<double>(counters.castCalls - before.castCalls) / static_cast<double>(frames);
    g_raysPerStep = static_cast<double>(counters.rayCalls - before.rayCalls) / static_cast<double>(frames);
    state.counters["casts/step"] = g_castsPerStep;
    state.counters["rays/step"] = g_raysPerStep;
    state.SetItemsProcessed(frames);
    DestroyCharacterMover(mover);
}
BENCHMARK(BM_MoverStep)->Unit(benchmark::kMicrosecond);

// Keeps every hit of a sweep, as the kit's all-hits collectors do.
struct BareAllSweepHits final : btCollisionWorld::ConvexResultCallback {
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool) override
    {
        if (count < 64)
            fractions[count++] = result.m_hitFraction;
        return m_closestHitFraction;
    }
    btScalar fractions[64];
    int count = 0;
};

void BM_BareMoverCasts(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    btBoxShape floor(btVector3(100, 0.5f, 100));
    btBoxShape step(btVector3(0.5f, 0.15f, 0.5f));
    btBoxShape wall(btVector3(0.5f, 1.0f, 0.5f));
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    auto add = [&](btCollisionShape* shape, float x, float y, float z) {
        objects.push_back(std::make_unique<btCollisionObject>());
        objects.back()->setCollisionShape(shape);
        objects.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(x, y, z)));
        world.addCollisionObject(objects.back().get());
    };
    add(&floor, 0, -0.5f, 0);
    for (const Obstacle& o : Field())
        add(o.halfHeight > 0.5f ? &wall : &step, o.x, o.halfHeight, o.z);
    world.updateAabbs();
    btCapsuleShape capsule(kRadius, 2.0f * kHalfHeight);
    const double casts = g_castsPerStep > 0.0 ? g_castsPerStep : 4.0;
    const double rays = g_raysPerStep;
    double owedCasts = 0.0;
    double owedRays = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        const kit::Vec4 foot = WalkerFoot(frames);
        const btVector3 centre(foot.x, foot.y + kRadius + kHalfHeight, foot.z);
        owedCasts += casts;
        owedRays += rays;
        // The mover's calls: probes down and sweeps along the walk, as many as it issued.
        for (int i = 0; owedCasts >= 1.0; ++i, owedCasts -= 1.0) {
            const btVector3 to = i % 2 == 0 ? centre - btVector3(0, 1.0f, 0) : centre + btVector3(0.6f, 0, 0.1f);
            BareAllSweepHits hits;
            world.convexSweepTest(&capsule, btTransform(btQuaternion::getIdentity(), centre),
                                  btTransform(btQuaternion::getIdentity(), to), hits);
            benchmark::DoNotOptimize(hits.count);
        }
        for (; owedRays >= 1.0; owedRays -= 1.0) {
            btCollisionWorld::AllHitsRayResultCallback hits(centre, centre - btVector3(0, 1.5f, 0));
            world.rayTest(centre, centre - btVector3(0, 1.5f, 0), hits);
            benchmark::DoNotOptimize(hits.m_collisionObjects.size());
        }
        ++frames;
    }
    state.counters["casts/step"] = casts;
    state.SetItemsProcessed(frames);
    for (auto& object : objects)
        world.removeCollisionObject(object.get());
}
BENCHMARK(BM_BareMoverCasts)->Unit(benchmark::kMicrosecond);

// 200 walking mover controllers (each its own body interface), their pre-step list run on
// `threads` threads per iteration.
void BM_MoverControllersList0(benchmark::State& state)
{
    const int32_t threads = static_cast<int32_t>(state.range(0));
    MoverScene scene(threads - 1);
    std::vector<PhysicsBodyInterface*> characters;
    CollisionFilter filter;
    filter.collideWith = 1ull << 4;  // layer bit 14 of the word
    for (int i = 0; i < kControllers; ++i) {
        PhysicsBodyInterface* body = scene.system->CreateBodyInterface();
        BodyShapeDesc desc;
        desc.kind = BodyShapeDesc::kProxy;
        desc.motionKind = 3;
        desc.mass = 80.0f;
        desc.enabled = 1;
        desc.position[0] = static_cast<float>(i % kGrid) * kSpacing;
        desc.position[1] = kRadius + kHalfHeight;
        desc.position[2] = static_cast<float>(i / kGrid) * kSpacing + 2.5f;
        desc.params.proxy.mover = WalkerParams();
        body->AddBody(1, filter, desc);
        body->SetVelocity(1, Vector3(1.5f, 0.0f, 0.2f * static_cast<float>(i % 5)), Vector3());
        characters.push_back(body);
    }
    PhysicsTaskRunner* runner = PhysicsTaskRunner::Get();
    kit::World* world0 = scene.system->GetWorldPair()->GetWorld(0);
    PhysicsCallback job;
    job.userData = runner;
    job.function = [](void* r, void* argument, void*, void*) {
        kit::World* world = nullptr;
        std::memcpy(&world, argument, sizeof(world));
        static_cast<PhysicsTaskRunner*>(r)->RunList0(world);
    };
    std::memcpy(job.argument, &world0, sizeof(world0));
    for (auto _ : state) {
        runner->List(0).ResetNext();
        if (threads > 1)
            runner->SetA().RunAll(job, runner->Pool());
        runner->RunList0(world0);
        if (threads > 1)
            runner->SetA().Wait();
        // The step's contact handler empties the plane lists; no step runs here.
        for (PhysicsBodyInterface* body : characters)
            static_cast<MoverCharacterController*>(body->Controller())->Mover()->Planes().Clear();
    }
    state.SetItemsProcessed(state.iterations() * kControllers);
    state.counters["threads"] = threads;
    for (PhysicsBodyInterface* body : characters)
        scene.system->ReleaseBodyInterface(&body);
}
BENCHMARK(BM_MoverControllersList0)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace mover_bench
