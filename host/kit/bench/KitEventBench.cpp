// A world step with body events on, against the bare native step of the same scene without
// events, in the same run (target: at most 1.3x). Scene: 200 boxes side by side on a ground
// box, each touching the ground and its neighbours, kept awake so every step solves them.
// Every box has contact, manifold and impulse events on and a subscriber for each.
#include "host/kit/bench/KitBarePeer.h"
#include "host/kit/kit_native.h"
#include "host/kit/kit_world.h"
#include "host/kit/kit_world_native.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kTouching = 200;
constexpr int kRow = 20;

struct EventCounts {
    int64_t contacts = 0;
    int64_t manifolds = 0;
    int64_t impulses = 0;
    static void OnContact(void* self, const kit::ContactSignalEvent&) { ++static_cast<EventCounts*>(self)->contacts; }
    static void OnManifold(void* self, kit::ManifoldEvent&) { ++static_cast<EventCounts*>(self)->manifolds; }
    static void OnImpulse(void* self, const kit::ContactImpulseEvent&) { ++static_cast<EventCounts*>(self)->impulses; }
};

double BoxX(int i) { return static_cast<double>(i % kRow); }
double BoxZ(int i) { return static_cast<double>(i / kRow); }

struct KitEventScene {
    explicit KitEventScene(bool events)
    {
        world = kit::World::Create(kit::WorldDesc{});
        ground = kit::ShapeRef::Adopt(kit::MakeBox(kit::Vec4(50, 1, 50)));
        box = kit::ShapeRef::Adopt(kit::MakeBox(kit::Vec4(0.5f, 0.5f, 0.5f)));
        kit::Writer& w = world->GetWriter();
        kit::BodyDesc d;
        d.shape = ground.Get();
        d.position[1] = -1.0;
        w.CreateBody(d, true);
        d.shape = box.Get();
        d.motion = kit::MotionType::Dynamic;
        for (int i = 0; i < kTouching; ++i) {
            d.position[0] = BoxX(i);
            d.position[1] = 0.5;
            d.position[2] = BoxZ(i);
            const kit::BodyId id = w.CreateBody(d, true);
            world->Native().Find(id)->body->forceActivationState(DISABLE_DEACTIVATION);
            if (!events)
                continue;
            w.EnableFlags(id, kit::kBodyContactSignals | kit::kBodyManifoldEvents | kit::kBodyImpulseEvents);
            w.SubscribeContactEvents(id, &counts, &EventCounts::OnContact);
            w.SubscribeManifoldEvents(id, &counts, &EventCounts::OnManifold);
            w.SubscribeImpulseEvents(id, &counts, &EventCounts::OnImpulse);
        }
        for (int i = 0; i < 60; ++i)
            world->Step(1.0f / 60.0f);
    }
    std::unique_ptr<kit::World> world;
    kit::ShapeRef ground;
    kit::ShapeRef box;
    EventCounts counts;
};

struct BareEventScene {
    BareEventScene()
    {
        world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &configuration);
        kit_bench::MatchKitWorld(*world);
        add(ground.get(), 0.0f, btVector3(0, -1, 0));
        for (int i = 0; i < kTouching; ++i) {
            btRigidBody* b = add(box.get(), 1.0f, btVector3(static_cast<float>(BoxX(i)), 0.5f, static_cast<float>(BoxZ(i))));
            b->forceActivationState(DISABLE_DEACTIVATION);
        }
        for (int i = 0; i < 60; ++i)
            world->stepSimulation(1.0f / 60.0f, 0);
    }
    ~BareEventScene()
    {
        for (auto& b : bodies)
            world->removeRigidBody(b.get());
    }
    btRigidBody* add(btCollisionShape* shape, float mass, const btVector3& at)
    {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f)
            shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        world->addRigidBody(body.get());
        bodies.push_back(std::move(body));
        return bodies.back().get();
    }
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btBoxShape> ground = std::make_unique<btBoxShape>(btVector3(50, 1, 50));
    std::unique_ptr<btBoxShape> box = [] {
        auto b = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
        b->setMargin(kit::kBoxMargin);
        return b;
    }();
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

void BM_KitStepWithEvents(benchmark::State& state)
{
    static KitEventScene scene(true);
    const EventCounts before = scene.counts;
    for (auto _ : state)
        scene.world->Step(1.0f / 60.0f);
    const double steps = static_cast<double>(state.iterations());
    state.counters["manifold_events_per_step"] = static_cast<double>(scene.counts.manifolds - before.manifolds) / steps;
    state.counters["impulse_events_per_step"] = static_cast<double>(scene.counts.impulses - before.impulses) / steps;
    state.counters["manifolds"] = scene.world->Native().dispatcher.getNumManifolds();
}
BENCHMARK(BM_KitStepWithEvents);

void BM_KitStepWithoutEvents(benchmark::State& state)
{
    static KitEventScene scene(false);
    for (auto _ : state)
        scene.world->Step(1.0f / 60.0f);
    state.counters["manifolds"] = scene.world->Native().dispatcher.getNumManifolds();
}
BENCHMARK(BM_KitStepWithoutEvents);

void BM_BareStepWithoutEvents(benchmark::State& state)
{
    static BareEventScene scene;
    for (auto _ : state)
        scene.world->stepSimulation(1.0f / 60.0f, 0);
    state.counters["manifolds"] = scene.dispatcher.getNumManifolds();
}
BENCHMARK(BM_BareStepWithoutEvents);

}  // namespace
