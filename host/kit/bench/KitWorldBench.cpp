// Kit world benchmarks against the bare native library in the same run, on one scene (S1):
// 10,000 static boxes on a grid, 2,000 dynamic boxes resting on them, a 256 x 256 height field,
// rays 20 m long, down and sideways.
//  - closest `CastRay` against the bare `rayTest` with a closest-hit callback (target: the kit
//    at least 0.85x the bare rate, i.e. at most ~1.18x its time);
//  - one step of the dynamic set against the bare `stepSimulation` (target: at most 1.15x).
#include "host/kit/bench/KitBarePeer.h"
#include "host/kit/kit_native.h"
#include "host/kit/kit_query.h"
#include "host/kit/kit_world.h"
#include "host/kit/kit_world_native.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

class BenchHills final : public kit::HeightSource {
public:
    int Columns() const override { return 256; }
    int Rows() const override { return 256; }
    float Height(int c, int r) const override { return std::sin(0.11f * c) + std::cos(0.07f * r); }
    float MinHeight() const override { return -2.0f; }
    float MaxHeight() const override { return 2.0f; }
};

struct BodyPlace {
    kit::ShapeRef shape;
    double x, y, z;
    bool dynamic;
};

std::vector<BodyPlace> SceneS1(const BenchHills& hills)
{
    kit::ShapeRef staticBox = kit::ShapeRef::Adopt(kit::MakeBox(kit::Vec4(0.5f, 0.5f, 0.5f)));
    kit::ShapeRef dynamicBox = kit::ShapeRef::Adopt(kit::MakeBox(kit::Vec4(0.4f, 0.4f, 0.4f)));
    kit::ShapeRef field = kit::ShapeRef::Adopt(kit::MakeHeightField(hills, kit::Vec4(1, 1, 1)));
    std::vector<BodyPlace> places;
    for (int i = 0; i < 10000; ++i)
        places.push_back({staticBox, 2.0 * (i % 100), 0.0, 2.0 * (i / 100), false});
    for (int i = 0; i < 2000; ++i) {
        // One on every fifth static box, resting on its top.
        const int under = i * 5;
        places.push_back({dynamicBox, 2.0 * (under % 100), 0.9, 2.0 * (under / 100), true});
    }
    places.push_back({field, -20.0, -10.0, -20.0, false});
    return places;
}

struct KitScene {
    KitScene()
    {
        kit::WorldDesc desc;
        desc.bodyCapacity = 13000;
        desc.motionCapacity = 3000;
        world = kit::World::Create(desc);
        for (const BodyPlace& p : SceneS1(hills)) {
            kit::BodyDesc d;
            d.shape = p.shape.Get();
            d.position[0] = p.x;
            d.position[1] = p.y;
            d.position[2] = p.z;
            d.motion = p.dynamic ? kit::MotionType::Dynamic : kit::MotionType::Static;
            world->GetWriter().CreateBody(d, true);
        }
        for (int i = 0; i < 120; ++i)
            world->Step(1.0f / 60.0f);
    }
    BenchHills hills;
    std::unique_ptr<kit::World> world;
};

struct BareScene {
    BareScene()
    {
        world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &configuration);
        kit_bench::MatchKitWorld(*world);
        for (const BodyPlace& p : SceneS1(hills)) {
            shapes.push_back(p.shape);
            const kit::ShapeNative& n = p.shape->Native();
            const float mass = p.dynamic ? 1.0f : 0.0f;
            btVector3 inertia(0, 0, 0);
            if (p.dynamic)
                n.shape->calculateLocalInertia(mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, n.shape.get(), inertia);
            auto body = std::make_unique<btRigidBody>(info);
            body->setWorldTransform(kit::PlaceNative(
                n, btTransform(btQuaternion::getIdentity(), btVector3(static_cast<float>(p.x), static_cast<float>(p.y),
                                                                      static_cast<float>(p.z)))));
            world->addRigidBody(body.get());
            bodies.push_back(std::move(body));
        }
        for (int i = 0; i < 120; ++i)
            world->stepSimulation(1.0f / 60.0f, 0);
    }
    ~BareScene()
    {
        for (auto& b : bodies)
            world->removeRigidBody(b.get());
    }
    BenchHills hills;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::vector<kit::ShapeRef> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

struct BenchRay {
    btVector3 from, to;
};

std::vector<BenchRay> BenchRays()
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> x(-20.0f, 220.0f);
    std::vector<BenchRay> rays;
    for (int i = 0; i < 1024; ++i) {
        const btVector3 start(x(rng), 10.0f, x(rng));
        if (i % 2 == 0)
            rays.push_back({start, start - btVector3(0, 20, 0)});
        else
            rays.push_back({start - btVector3(0, 9.5f, 0), start + btVector3(14, -9.5f, 14)});
    }
    return rays;
}

KitScene& Kit()
{
    static KitScene scene;
    return scene;
}

BareScene& Bare()
{
    static BareScene scene;
    return scene;
}

void BM_KitCastRayClosest(benchmark::State& state)
{
    const kit::Reader& reader = Kit().world->GetReader();
    const std::vector<BenchRay> rays = BenchRays();
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const BenchRay& r = rays[i++ & 1023];
        kit::ClosestHitCollector hit;
        reader.CastRay({kit::FromNative(r.from), kit::FromNative(r.to)}, hit);
        hits += hit.HasHit();
    }
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_KitCastRayClosest);

void BM_BareRayTestClosest(benchmark::State& state)
{
    btDiscreteDynamicsWorld& world = *Bare().world;
    const std::vector<BenchRay> rays = BenchRays();
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const BenchRay& r = rays[i++ & 1023];
        btCollisionWorld::ClosestRayResultCallback hit(r.from, r.to);
        world.rayTest(r.from, r.to, hit);
        hits += hit.hasHit();
    }
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BareRayTestClosest);

void BM_KitStep(benchmark::State& state)
{
    kit::World& world = *Kit().world;
    for (auto _ : state)
        world.Step(1.0f / 60.0f);
    int active = 0;
    for (int i = 0; i < world.Native().world.getNumCollisionObjects(); ++i)
        active += world.Native().world.getCollisionObjectArray()[i]->isActive() && !world.Native().world.getCollisionObjectArray()[i]->isStaticObject();
    state.counters["active"] = active;
}
BENCHMARK(BM_KitStep);

void BM_BareStepSimulation(benchmark::State& state)
{
    btDiscreteDynamicsWorld& world = *Bare().world;
    for (auto _ : state)
        world.stepSimulation(1.0f / 60.0f, 0);
    int active = 0;
    for (int i = 0; i < world.getNumCollisionObjects(); ++i)
        active += world.getCollisionObjectArray()[i]->isActive() && !world.getCollisionObjectArray()[i]->isStaticObject();
    state.counters["active"] = active;
}
BENCHMARK(BM_BareStepSimulation);

}  // namespace
