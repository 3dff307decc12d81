#include "host/kit/kit_world.h"

#include "host/kit/tests/KitTestNumbers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <thread>
#include <vector>

namespace kit {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// A world with a static ground box (top at y = 0) and a shape cache for the tests.
struct WorldFixture {
    explicit WorldFixture(WorldDesc desc = {})
    {
        world = World::Create(desc);
        ground = ShapeRef::Adopt(MakeBox(Vec4(50, 1, 50)));
        cube = ShapeRef::Adopt(MakeBox(Vec4(0.5f, 0.5f, 0.5f)));
    }

    BodyId Add(const ShapeRef& shape, MotionType motion, double x, double y, double z, uint32_t word = 0,
               uint32_t flags = 0)
    {
        BodyDesc d;
        d.shape = shape.Get();
        d.motion = motion;
        d.position[0] = x;
        d.position[1] = y;
        d.position[2] = z;
        d.filterWord = word;
        d.flags = flags;
        return world->GetWriter().CreateBody(d, true);
    }

    double Y(BodyId body) const
    {
        BodyTransform t;
        EXPECT_TRUE(world->GetReader().Transform(body, &t));
        return t.position[1];
    }

    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i)
            ASSERT_TRUE(world->Step(1.0f / 60.0f));
    }

    std::unique_ptr<World> world;
    ShapeRef ground;
    ShapeRef cube;
};

TEST(KitWorld, IdsCountsAndStaleIds)
{
    WorldDesc desc;
    desc.bodyCapacity = 3;
    desc.motionCapacity = 2;  // one non-static body
    WorldFixture f(desc);
    const Reader& r = f.world->GetReader();
    Writer& w = f.world->GetWriter();
    EXPECT_EQ(r.MotionCount(), 1);
    const BodyId a = f.Add(f.ground, MotionType::Static, 0, -1, 0);
    const BodyId b = f.Add(f.cube, MotionType::Dynamic, 0, 2, 0);
    EXPECT_NE(a, kInvalidBodyId);
    EXPECT_NE(b, kInvalidBodyId);
    EXPECT_EQ(r.MotionCount(), 2);
    EXPECT_EQ(f.Add(f.cube, MotionType::Keyframed, 0, 4, 0), kInvalidBodyId);  // motions full
    const BodyId c = f.Add(f.cube, MotionType::Static, 0, 4, 0);
    EXPECT_NE(c, kInvalidBodyId);
    EXPECT_EQ(f.Add(f.cube, MotionType::Static, 0, 6, 0), kInvalidBodyId);  // store full
    EXPECT_EQ(r.BodyCount(), 3);
    EXPECT_EQ(r.Flags(a) & kBodyIsStatic, kBodyIsStatic);
    EXPECT_EQ(r.Flags(b) & (kBodyIsDynamic | kBodyIsActive), kBodyIsDynamic | kBodyIsActive);
    // Enabled (second word bit 2) while in the world; simulated only when not static too.
    EXPECT_EQ(r.SecondFlags(a), kBodySecondEnabled);
    EXPECT_TRUE(r.IsSimulated(b));
    EXPECT_FALSE(r.IsSimulated(a));
    ASSERT_TRUE(w.RemoveBody(b));
    EXPECT_FALSE(r.IsEnabled(b));
    EXPECT_EQ(r.SecondFlags(b), 0u);
    EXPECT_FALSE(r.IsSimulated(b));
    ASSERT_TRUE(w.AddBody(b));
    EXPECT_TRUE(r.IsEnabled(b));

    ASSERT_TRUE(w.DestroyBody(b));
    EXPECT_FALSE(r.IsValid(b));
    EXPECT_FALSE(w.DestroyBody(b));
    EXPECT_FALSE(w.SetVelocity(b, Vec4(1, 0, 0), Vec4()));
    EXPECT_EQ(r.Flags(b), 0u);
    EXPECT_EQ(r.SecondFlags(b), 0u);
    const BodyId again = f.Add(f.cube, MotionType::Dynamic, 0, 2, 0);
    EXPECT_EQ(again & 0xFFFFFFFF, b & 0xFFFFFFFF);  // same slot, new generation
    EXPECT_NE(again, b);
    EXPECT_FALSE(r.IsValid(b));

    WorldDesc none;
    none.bodyCapacity = 0;
    WorldFixture empty(none);
    EXPECT_EQ(empty.Add(empty.cube, MotionType::Static, 0, 0, 0), kInvalidBodyId);
}

TEST(KitWorld, NonFiniteInputIsRefusedAndChangesNothing)
{
    WorldFixture f;
    Writer& w = f.world->GetWriter();
    const BodyId b = f.Add(f.cube, MotionType::Dynamic, 1, 2, 3);
    const double badPosition[3] = {0.0, kInf, 0.0};
    EXPECT_FALSE(w.SetTransform(b, badPosition, Quat()));
    EXPECT_FALSE(w.SetTransform(b, badPosition, Quat(0, 0, 0, 0)));
    const double fine[3] = {0.0, 0.0, 0.0};
    EXPECT_FALSE(w.SetTransform(b, fine, Quat(kNaN, 0, 0, 1)));
    EXPECT_FALSE(w.ApplyLinearImpulse(b, Vec4(kNaN, 0, 0)));
    EXPECT_FALSE(w.ApplyAngularImpulse(b, Vec4(0, kNaN, 0)));
    EXPECT_FALSE(w.ApplyImpulseAt(b, Vec4(1, 0, 0), Vec4(kNaN, 0, 0)));
    EXPECT_FALSE(w.SetVelocity(b, Vec4(0, 0, kNaN), Vec4()));
    EXPECT_FALSE(w.SetMotion(b, MotionType::Dynamic, kNaN));
    EXPECT_FALSE(f.world->Step(kNaN));
    EXPECT_FALSE(f.world->Shift(Vec4(kNaN, 0, 0)));
    BodyTransform t;
    ASSERT_TRUE(f.world->GetReader().Transform(b, &t));
    EXPECT_DOUBLE_EQ(t.position[0], 1.0);
    EXPECT_DOUBLE_EQ(t.position[1], 2.0);
    Vec4 lin, ang;
    ASSERT_TRUE(f.world->GetReader().Velocity(b, &lin, &ang));
    EXPECT_EQ(lin.LengthSquared3(), 0.0f);
    EXPECT_EQ(ang.LengthSquared3(), 0.0f);

    BodyDesc d;
    d.shape = f.cube.Get();
    d.position[2] = kInf;
    EXPECT_EQ(w.CreateBody(d, true), kInvalidBodyId);
    d.position[2] = 0.0;
    d.motion = MotionType::Dynamic;
    d.mass = 0.0f;
    EXPECT_EQ(w.CreateBody(d, true), kInvalidBodyId);
    d.shape = nullptr;
    EXPECT_EQ(w.CreateBody(d, true), kInvalidBodyId);
    EXPECT_EQ(f.world->GetReader().BodyCount(), 1);
}

TEST(KitWorld, DynamicBoxRestsOnTheGroundUnlessKeptOut)
{
    WorldFixture f;
    f.Add(f.ground, MotionType::Static, 0, -1, 0);
    const BodyId resting = f.Add(f.cube, MotionType::Dynamic, 0, 2, 0);
    const BodyId ghost = f.Add(f.cube, MotionType::Dynamic, 5, 2, 0, 0, kBodyDontCollide);
    f.Run(120);
    EXPECT_NEAR(f.Y(resting), 0.5, 0.05);
    EXPECT_LT(f.Y(ghost), -5.0);
    EXPECT_EQ(f.world->GetReader().LayerOf(ghost), kLayerDontCollide);
}

TEST(KitWorld, ANewShapeOnAnAddedBodyTakesPartInTheNextStep)
{
    WorldFixture f;
    f.Add(f.ground, MotionType::Static, 0, -1, 0);
    const BodyId body = f.Add(f.cube, MotionType::Dynamic, 0, 2, 0);
    const ShapeRef big = ShapeRef::Adopt(MakeBox(Vec4(1.0f, 1.0f, 1.0f)));
    ASSERT_TRUE(f.world->GetWriter().SetShape(body, big.Get()));
    EXPECT_TRUE(f.world->GetReader().IsAdded(body));
    EXPECT_EQ(f.world->GetReader().ShapeOf(body), big.Get());
    f.Run(120);
    EXPECT_NEAR(f.Y(body), 1.0, 0.05);
}

TEST(KitWorld, FlagsChangeOnlyOutsideTheMotionStateAndDontCollideActsAtOnce)
{
    WorldFixture f;
    Writer& w = f.world->GetWriter();
    const Reader& r = f.world->GetReader();
    f.Add(f.ground, MotionType::Static, 0, -1, 0);
    const BodyId box = f.Add(f.cube, MotionType::Dynamic, 0, 0.5, 0);
    f.Run(200);
    EXPECT_NEAR(f.Y(box), 0.5, 0.05);
    EXPECT_EQ(r.Flags(box) & kBodyIsActive, 0u);  // asleep on the ground
    ASSERT_TRUE(w.EnableFlags(box, kBodyIsStatic | kBodyModifier | kBodyContactSignals));
    EXPECT_EQ(r.Flags(box) & (kBodyIsStatic | kBodyIsDynamic), kBodyIsDynamic);
    EXPECT_EQ(r.Flags(box) & (kBodyModifier | kBodyContactSignals), kBodyModifier | kBodyContactSignals);
    ASSERT_TRUE(w.DisableFlags(box, kBodyModifier | kBodyIsDynamic));
    EXPECT_EQ(r.Flags(box) & (kBodyModifier | kBodyIsDynamic), kBodyIsDynamic);
    // The resting box loses its ground pair at once and falls.
    ASSERT_TRUE(w.EnableFlags(box, kBodyDontCollide));
    f.Run(60);
    EXPECT_LT(f.Y(box), -2.0);
    EXPECT_FALSE(w.EnableFlags(kInvalidBodyId, kBodyModifier));
}

struct OddWordsApart final : CollisionFilter {
    bool IsCollisionEnabled(uint32_t a, uint32_t b) const override { return ((a | b) & 1) == 0; }
};

TEST(KitWorld, CollisionFilterAndJoinedPairsKeepPairsOut)
{
    OddWordsApart filter;
    WorldDesc desc;
    desc.collisionFilter = &filter;
    WorldFixture f(desc);
    f.Add(f.ground, MotionType::Static, 0, -1, 0);
    const BodyId kept = f.Add(f.cube, MotionType::Dynamic, 0, 2, 0, 2);
    const BodyId refused = f.Add(f.cube, MotionType::Dynamic, 5, 2, 0, 1);
    const BodyId lower = f.Add(f.cube, MotionType::Dynamic, 10, 0.5, 0);
    const BodyId upper = f.Add(f.cube, MotionType::Dynamic, 10, 1.6, 0);
    ASSERT_TRUE(f.world->GetWriter().SetPairJoined(lower, upper, true));
    f.Run(90);
    EXPECT_NEAR(f.Y(kept), 0.5, 0.05);
    EXPECT_LT(f.Y(refused), -2.0);
    EXPECT_NEAR(f.Y(lower), 0.5, 0.05);
    EXPECT_NEAR(f.Y(upper), 0.5, 0.1);  // fell into the lower box: the joined pair never collides
}

TEST(KitWorld, LayersOnAddAndTheProgramsCallback)
{
    struct Ctx {
        int calls = 0;
    } ctx;
    WorldDesc desc;
    desc.layerContext = &ctx;
    desc.layerCallback = [](void* c, BodyId, uint32_t word, uint8_t layer) -> uint32_t {
        ++static_cast<Ctx*>(c)->calls;
        return word == 77 ? 0x1F00u | 9u : layer;  // only the low byte counts
    };
    WorldFixture f(desc);
    const Reader& r = f.world->GetReader();
    EXPECT_EQ(r.LayerOf(f.Add(f.cube, MotionType::Dynamic, 0, 0, 0)), kLayerDynamic);
    EXPECT_EQ(r.LayerOf(f.Add(f.cube, MotionType::Keyframed, 0, 0, 0)), kLayerKeyframed);
    EXPECT_EQ(r.LayerOf(f.Add(f.cube, MotionType::Static, 0, 0, 0)), kLayerStatic);
    EXPECT_EQ(r.LayerOf(f.Add(f.cube, MotionType::Static, 0, 0, 0, 77)), 9);
    EXPECT_EQ(ctx.calls, 4);
}

TEST(KitWorld, KeyframedBodiesMoveByTheirVelocityAndCarryChildren)
{
    WorldFixture f;
    Writer& w = f.world->GetWriter();
    const BodyId platform = f.Add(f.cube, MotionType::Keyframed, 0, 0, 0);
    const BodyId rider = f.Add(f.cube, MotionType::Keyframed, 0, 1, 0);
    ASSERT_TRUE(w.Attach(rider, platform));
    ASSERT_TRUE(w.SetVelocity(platform, Vec4(0, 0, 6), Vec4()));
    f.Run(60);
    BodyTransform p, c;
    ASSERT_TRUE(f.world->GetReader().Transform(platform, &p));
    ASSERT_TRUE(f.world->GetReader().Transform(rider, &c));
    EXPECT_NEAR(p.position[2], 6.0, 1e-3);
    EXPECT_NEAR(c.position[2], 6.0, 1e-3);
    EXPECT_NEAR(c.position[1], 1.0, 1e-4);
    EXPECT_TRUE(f.world->GetReader().Flags(platform) & kBodyIsActive);
    EXPECT_EQ(f.world->GetReader().AttachParent(rider), platform);
    const double there[3] = {10.0, 0.0, 0.0};
    ASSERT_TRUE(w.SetTransform(platform, there, Quat()));
    ASSERT_TRUE(f.world->GetReader().Transform(rider, &c));
    EXPECT_NEAR(c.position[0], 10.0, 1e-4);
    EXPECT_TRUE(w.Detach(rider));
    EXPECT_FALSE(w.Detach(rider));
}

TEST(KitWorld, MotionChangesAndShiftMoveEverything)
{
    WorldFixture f;
    Writer& w = f.world->GetWriter();
    const Reader& r = f.world->GetReader();
    const BodyId ground = f.Add(f.ground, MotionType::Static, 0, -1, 0);
    const BodyId b = f.Add(f.cube, MotionType::Static, 0, 3, 0);
    EXPECT_EQ(r.MotionCount(), 1);
    ASSERT_TRUE(w.SetMotion(b, MotionType::Dynamic, 2.0f));
    EXPECT_EQ(r.MotionCount(), 2);
    EXPECT_FLOAT_EQ(r.Mass(b), 2.0f);
    EXPECT_TRUE(r.IsSimulated(b));
    f.Run(90);
    EXPECT_NEAR(f.Y(b), 0.5, 0.05);
    ASSERT_TRUE(f.world->Shift(Vec4(0, 100, 0)));
    EXPECT_NEAR(f.Y(ground), 99.0, 1e-4);
    f.Run(30);
    EXPECT_NEAR(f.Y(b), 100.5, 0.05);  // still resting: the ground moved with it
    ASSERT_TRUE(w.RemoveBody(b));
    EXPECT_FALSE(r.IsSimulated(b));
    EXPECT_FALSE(w.RemoveBody(b));
    EXPECT_TRUE(w.AddBody(b));
}

TEST(KitWorld, HalfFloatsRoundTrip)
{
    for (float v : {0.0f, 0.5f, 1.0f, 0.25f, 2.0f, 65504.0f, -3.5f})
        EXPECT_FLOAT_EQ(FromHalf(ToHalf(v)), v);
    EXPECT_NEAR(FromHalf(ToHalf(0.3f)), 0.3f, 1e-3f);
    EXPECT_TRUE(std::isinf(FromHalf(ToHalf(1e6f))));
}

TEST(KitWorld, MaterialsCombineAtContacts)
{
    WorldFixture f;
    Writer& w = f.world->GetWriter();
    Material ice;
    ice.friction = ToHalf(0.0f);
    ice.frictionPolicy = CombinePolicy::Max;
    const uint16_t iceId = w.AddMaterial(ice);
    const BodyId ground = f.Add(f.ground, MotionType::Static, 0, -1, 0);
    const BodyId slider = f.Add(f.cube, MotionType::Dynamic, 0, 0.5, 0);
    const BodyId sticky = f.Add(f.cube, MotionType::Dynamic, 5, 0.5, 0);
    ASSERT_TRUE(w.SetMaterial(ground, iceId));
    ASSERT_TRUE(w.SetMaterial(sticky, iceId));
    ASSERT_FALSE(w.SetMaterial(slider, 999));
    // The stronger policy wins: the default Multiply over the ice's Max, so both slide.
    w.SetVelocity(slider, Vec4(3, 0, 0), Vec4());
    w.SetVelocity(sticky, Vec4(3, 0, 0), Vec4());
    f.Run(30);
    Vec4 a, b;
    f.world->GetReader().Velocity(slider, &a, nullptr);
    f.world->GetReader().Velocity(sticky, &b, nullptr);
    EXPECT_NEAR(a.x, 3.0f, 0.05f);
    EXPECT_NEAR(b.x, 3.0f, 0.05f);
    Material rubber;
    rubber.friction = ToHalf(1.0f);
    rubber.frictionPolicy = CombinePolicy::Max;
    // Max against Max: the rubber's friction holds.
    ASSERT_TRUE(w.SetMaterial(slider, w.AddMaterial(rubber)));
    f.Run(60);
    f.world->GetReader().Velocity(slider, &a, nullptr);
    EXPECT_LT(a.x, 0.5f);
}

struct RecordingListener final : BodyChangeListener {
    void OnBodyReset(BodyId body) override { bodies.push_back(body); }
    std::vector<BodyId> bodies;
};

TEST(KitWorld, ResetTeleportTellsTheListener)
{
    WorldFixture f;
    RecordingListener listener;
    Writer& w = f.world->GetWriter();
    w.SetBodyChangeListener(&listener);
    const BodyId b = f.Add(f.cube, MotionType::Dynamic, 0, 0, 0);
    const double p[3] = {1, 2, 3};
    ASSERT_TRUE(w.SetTransform(b, p, Quat(), false));
    EXPECT_TRUE(listener.bodies.empty());
    ASSERT_TRUE(w.SetTransform(b, p, Quat(), true));
    ASSERT_EQ(listener.bodies.size(), 1u);
    EXPECT_EQ(listener.bodies[0], b);
    EXPECT_TRUE(w.ResetBody(b));
}

TEST(KitWorld, CallerBufferHoldsTheRecords)
{
    std::vector<std::max_align_t> storage((World::BodyRecordSize() * 4) / sizeof(std::max_align_t) + 1);
    WorldDesc desc;
    desc.bodyCapacity = 4;
    desc.bodyBuffer = storage.data();
    desc.bodyBufferSize = storage.size() * sizeof(std::max_align_t);
    WorldFixture f(desc);
    ASSERT_TRUE(f.world);
    EXPECT_NE(f.Add(f.cube, MotionType::Dynamic, 0, 0, 0), kInvalidBodyId);
    desc.bodyBufferSize = World::BodyRecordSize();
    EXPECT_EQ(World::Create(desc), nullptr);
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

// A pile of boxes falling on the ground; answers the final positions.
std::vector<double> StepPile(World& world, const ShapeRef& ground, const ShapeRef& cube, int steps)
{
    Writer& w = world.GetWriter();
    BodyDesc g;
    g.shape = ground.Get();
    g.position[1] = -1.0;
    w.CreateBody(g, true);
    std::vector<BodyId> boxes;
    for (int i = 0; i < 40; ++i) {
        BodyDesc d;
        d.shape = cube.Get();
        d.motion = MotionType::Dynamic;
        d.position[0] = 0.3 * (i % 5);
        d.position[1] = 1.0 + 1.1 * i;
        d.position[2] = 0.2 * (i % 3);
        boxes.push_back(w.CreateBody(d, true));
    }
    for (int s = 0; s < steps; ++s)
        world.Step(1.0f / 60.0f);
    std::vector<double> out;
    for (BodyId b : boxes) {
        BodyTransform t;
        world.GetReader().Transform(b, &t);
        out.insert(out.end(), {t.position[0], t.position[1], t.position[2]});
    }
    return out;
}

TEST(KitWorld, TwoWorldsSteppedAtOnceEqualSerialStepping)
{
    ShapeRef ground = ShapeRef::Adopt(MakeBox(Vec4(50, 1, 50)));
    ShapeRef cube = ShapeRef::Adopt(MakeBox(Vec4(0.5f, 0.5f, 0.5f)));
    auto serial = World::Create(WorldDesc{});
    const std::vector<double> expected = StepPile(*serial, ground, cube, 200);
    for (bool fallback : {false, true}) {
        SetSerialWorldSteps(fallback);
        auto a = World::Create(WorldDesc{});
        auto b = World::Create(WorldDesc{});
        std::vector<double> ra, rb;
        std::thread ta([&] { ra = StepPile(*a, ground, cube, 200); });
        std::thread tb([&] { rb = StepPile(*b, ground, cube, 200); });
        ta.join();
        tb.join();
        EXPECT_EQ(ra, expected);
        EXPECT_EQ(rb, expected);
    }
    SetSerialWorldSteps(false);
}

}  // namespace
}  // namespace kit
