// Collision-object benchmarks against the bare native library in the same run.
//  - The first-frame sync of 30,000 deferred boxes (SyncObjects making every body through its
//    body interface) against 30,000 bare btRigidBody objects added with addRigidBody (target: at
//    most 2x its time).
//  - OverlapAndSweep of 48 moving trigger-volume spheres among 2,000 trigger sources against the
//    bare contactTest and convexSweepTest calls doing the same work (target: at least 0.5x its
//    rate).
#include "host/thread/HostThread.h"
#include "physics/AttachedCollisionObject.h"
#include "physics/CollisionQueryManager.h"
#include "physics/DeferredBody.h"
#include "physics/OverlapSweepCollector.h"
#include "physics/PhysicsStartup.h"
#include "physics/PhysicsWorldSystem.h"
#include "platform/core/DeltaTimer.h"
#include "platform/jobs/JobWorkerPool.h"

#include <btBulletDynamicsCommon.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kSyncBoxes = 30000;
constexpr int kVolumes = 48;
constexpr int kSources = 2000;
constexpr float kSourceRadius = 0.5f;
constexpr float kVolumeRadius = 0.6f;
constexpr LayerMask kSourceLayer = 0x800000;   // world 1, the trigger layer
constexpr LayerMask kVolumeLayer = 0x100000;   // world 1, another layer

float SyncBoxX(int i) { return 1.5f * static_cast<float>(i % 200); }
float SyncBoxZ(int i) { return 1.5f * static_cast<float>(i / 200); }
// Sources on a 50 x 40 grid two units apart; volumes moving one unit along x through them.
float SourceX(int i) { return 2.0f * static_cast<float>(i % 50); }
float SourceZ(int i) { return 2.0f * static_cast<float>(i / 50); }
float VolumeStartX(int v) { return 1.0f + 2.0f * static_cast<float>(v % 24); }
float VolumeZ(int v) { return 2.0f * static_cast<float>(v / 24) * 10.0f + 0.3f; }
constexpr float kVolumeMove = 1.0f;

// The physics start-up and a collision query manager with its worlds.
struct ManagerScene {
    ManagerScene()
    {
        pool.Start(host::kThreadPriorityNormal, 2, 0);
        StartPhysics(&pool);
        PhysicsWorldSystem::Get()->SetOrigin(nullptr, {0, 0, 0}, {0, 0, 0});
        manager = CreateWorldObject<CollisionQueryManager>();
        manager->Initialize();
        PhysicsWorldSystem::Get()->SetOrigin(nullptr, {0, 0, 0}, {0, 0, 0});
        holder = manager->CreateBodyInterface();
    }
    ~ManagerScene()
    {
        holder->Release();
        manager->Shutdown();
        DestroyWorldObject(manager);
        StopPhysics();
        pool.Stop();
    }

    JobWorkerPool pool;
    CollisionQueryManager* manager = nullptr;
    BodyInterfaceHolder* holder = nullptr;
};

void BM_FirstSyncOfDeferredBoxes(benchmark::State& state)
{
    ManagerScene scene;
    ShapeDesc box;
    const float half[3] = {0.5f, 0.5f, 0.5f};
    box.SetBox(half, 0);
    ShapeChildProperties properties;
    properties.filter.collideWith = 1;
    std::vector<DeferredBody*> bodies;
    bodies.reserve(kSyncBoxes);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kSyncBoxes; ++i) {
            DeferredBody* body = scene.manager->CreateDeferredBody(scene.holder->Get(), CollisionBodyOwner{});
            body->Setup(box, properties, 100.0f, WorldPosition{nullptr, {SyncBoxX(i), 0.0f, SyncBoxZ(i)}}, Vector3{});
            bodies.push_back(body);
        }
        state.ResumeTiming();
        scene.manager->SyncObjects();
        state.PauseTiming();
        for (DeferredBody* body : bodies)
            body->Release();
        bodies.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstSyncOfDeferredBoxes)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_BareAddRigidBodies(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    std::vector<btRigidBody*> bodies;
    bodies.reserve(kSyncBoxes);
    for (auto _ : state) {
        for (int i = 0; i < kSyncBoxes; ++i) {
            btTransform place;
            place.setIdentity();
            place.setOrigin(btVector3(SyncBoxX(i), 0.0f, SyncBoxZ(i)));
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &box);
            info.m_startWorldTransform = place;
            auto* body = new btRigidBody(info);
            world.addRigidBody(body);
            bodies.push_back(body);
        }
        state.PauseTiming();
        for (btRigidBody* body : bodies) {
            world.removeRigidBody(body);
            delete body;
        }
        bodies.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareAddRigidBodies)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_VolumeOverlapAndSweep(benchmark::State& state)
{
    ManagerScene scene;
    std::vector<AttachedCollisionObject*> objects;
    auto sphere = [&](float radius, float x, float z, LayerMask layers) {
        AttachedCollisionObject* object = scene.manager->CreateAttachedHierarchy(scene.holder->Get(), CollisionBodyOwner{});
        ShapeDesc shape;
        shape.SetSphere(radius, 0);
        ShapeChildProperties properties;
        properties.filter.collideWith = layers;
        object->Setup(shape, properties, WorldPosition{nullptr, {x, 0.0f, z}}, Vector3{});
        objects.push_back(object);
        return object;
    };
    for (int i = 0; i < kSources; ++i)
        sphere(kSourceRadius, SourceX(i), SourceZ(i), kSourceLayer);
    std::vector<AttachedCollisionObject*> volumes;
    for (int v = 0; v < kVolumes; ++v)
        volumes.push_back(sphere(kVolumeRadius, VolumeStartX(v), VolumeZ(v), kVolumeLayer));
    DeltaTimer timer;
    timer.delta = 5000;
    scene.manager->SyncHierarchies(timer);
    for (int v = 0; v < kVolumes; ++v)
        volumes[v]->SetTransform(WorldPosition{nullptr, {VolumeStartX(v) + kVolumeMove, 0.0f, VolumeZ(v)}}, Vector3{});
    scene.manager->SyncHierarchies(timer);
    OverlapSweepCollector collector;
    int64_t found = 0;
    for (auto _ : state) {
        for (AttachedCollisionObject* volume : volumes) {
            collector.Reset();
            found += scene.manager->OverlapAndSweep(volume, kSourceLayer, &collector);
        }
    }
    state.counters["bodies per pass"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    for (AttachedCollisionObject* object : objects)
        object->Release();
}
BENCHMARK(BM_VolumeOverlapAndSweep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Counts the objects a contact test touches, once each.
struct BareContactCount final : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper* other, int, int) override
    {
        const btCollisionObject* object = other->getCollisionObject();
        for (const btCollisionObject* seen : touched)
            if (seen == object)
                return 0;
        touched.push_back(object);
        return 0;
    }
    std::vector<const btCollisionObject*> touched;
};

// Every object a sweep meets.
struct BareSweepAll final : btCollisionWorld::ConvexResultCallback {
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool) override
    {
        hits.push_back(result.m_hitCollisionObject);
        return 1;  // keep the whole sweep
    }
    std::vector<const btCollisionObject*> hits;
};

void BM_BareContactAndSweep(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    btSphereShape source(kSourceRadius);
    btSphereShape volume(kVolumeRadius);
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (int i = 0; i < kSources; ++i) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(&source);
        btTransform place;
        place.setIdentity();
        place.setOrigin(btVector3(SourceX(i), 0.0f, SourceZ(i)));
        object->setWorldTransform(place);
        world.addCollisionObject(object.get());
        objects.push_back(std::move(object));
    }
    std::vector<std::unique_ptr<btCollisionObject>> volumes;
    for (int v = 0; v < kVolumes; ++v) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(&volume);
        btTransform place;
        place.setIdentity();
        place.setOrigin(btVector3(VolumeStartX(v) + kVolumeMove, 0.0f, VolumeZ(v)));
        object->setWorldTransform(place);
        volumes.push_back(std::move(object));
    }
    world.updateAabbs();
    int64_t found = 0;
    for (auto _ : state) {
        for (int v = 0; v < kVolumes; ++v) {
            BareContactCount contacts;
            world.contactTest(volumes[v].get(), contacts);
            BareSweepAll sweep;
            btTransform from;
            from.setIdentity();
            from.setOrigin(btVector3(VolumeStartX(v), 0.0f, VolumeZ(v)));
            btTransform to = volumes[v]->getWorldTransform();
            world.convexSweepTest(&volume, from, to, sweep);
            // Bodies both met count once, as the collector keeps them.
            size_t unique = contacts.touched.size();
            for (const btCollisionObject* hit : sweep.hits) {
                bool seen = false;
                for (const btCollisionObject* touched : contacts.touched)
                    seen = seen || touched == hit;
                unique += seen ? 0 : 1;
            }
            found += static_cast<int64_t>(unique);
        }
    }
    state.counters["bodies per pass"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    for (auto& object : objects)
        world.removeCollisionObject(object.get());
}
BENCHMARK(BM_BareContactAndSweep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
