// The character rigid body: support on slopes, velocity hand-over, creation and release.
#include "host/kit/kit_character.h"

#include "host/kit/tests/KitTestNumbers.h"

#include <cmath>
#include <gtest/gtest.h>

namespace kit {
namespace {


// A world with one static slope of the given angle (a large box turned about z) and a capsule
// character standing on it, stepped until it has settled onto the surface.
struct SlopeScene {
    explicit SlopeScene(float degrees, bool ground = true)
    {
        world = World::Create(WorldDesc{});
        capsule = ShapeRef::Adopt(MakeCapsule(Vec4(0, -0.5f, 0), Vec4(0, 0.5f, 0), 0.3f));
        slope = Quat::FromAxisAngle(Vec4(0, 0, 1), degrees * kDegree);
        normal = slope.Rotate(Vec4(0, 1, 0));
        if (ground) {
            plane = ShapeRef::Adopt(MakeBox(Vec4(20, 1, 20)));
            BodyDesc d;
            d.shape = plane.Get();
            // The box's top face passes through the origin.
            const Vec4 centre = slope.Rotate(Vec4(0, -1, 0));
            d.position[0] = centre.x;
            d.position[1] = centre.y;
            d.position[2] = centre.z;
            d.rotation = slope;
            world->GetWriter().CreateBody(d, true);
        }
        const double at[3] = {0.0, 0.85, 0.0};
        character = CharacterBody::Create(capsule.Get(), *world, at, Quat(), 80.0f, 42);
    }
    ~SlopeScene()
    {
        if (character != nullptr)
            character->RemoveReference();
    }

    SupportState Settle(Vec4* n)
    {
        const StepInfo step{1.0f / 60.0f, 60.0f};
        for (int i = 0; i < 30; ++i) {
            // Hold the character still on the slope, as a controller would.
            character->SetLinearVelocity(Vec4(), false);
            world->Step(step.deltaTime);
        }
        return character->CheckSupport(step, n);
    }

    std::unique_ptr<World> world;
    ShapeRef capsule;
    ShapeRef plane;
    Quat slope;
    Vec4 normal;
    CharacterBody* character = nullptr;
};

TEST(KitCharacter, SupportFollowsTheSlopeLimit)
{
    struct Case {
        float slope;
        SupportState expected;
    };
    const Case cases[] = {{0.0f, SupportState::Supported}, {30.0f, SupportState::Supported},
                          {60.0f, SupportState::Sliding}};
    for (const Case& c : cases) {
        SlopeScene s(c.slope);
        ASSERT_NE(s.character, nullptr);
        ASSERT_TRUE(s.character->SetMaxSlopeCos(std::cos(45.0f * kDegree)));
        Vec4 n;
        EXPECT_EQ(s.Settle(&n), c.expected) << c.slope;
        EXPECT_NEAR(n.x, s.normal.x, 0.02f) << c.slope;
        EXPECT_NEAR(n.y, s.normal.y, 0.02f) << c.slope;
        EXPECT_NEAR(n.z, s.normal.z, 0.02f) << c.slope;
    }
    SlopeScene air(0.0f, false);
    Vec4 n(1, 1, 1);
    EXPECT_EQ(air.Settle(&n), SupportState::Unsupported);
    EXPECT_EQ(n.Length3(), 0.0f);
}

TEST(KitCharacter, ABodyThatNeverTurnsAndTakesItsVelocityUnchanged)
{
    SlopeScene s(0.0f);
    ASSERT_NE(s.character, nullptr);
    const Reader& reader = s.world->GetReader();
    const BodyId body = s.character->Body();
    EXPECT_EQ(reader.FilterWord(body), CharacterBody::kFilterInfo);
    EXPECT_EQ(reader.UserData(body), 42u);
    EXPECT_TRUE(reader.IsAdded(body));
    EXPECT_EQ(reader.Motion(body), MotionType::Dynamic);

    const Vec4 v(1.25f, 3.5f, -0.75f);
    ASSERT_TRUE(s.character->SetLinearVelocity(v, true));
    EXPECT_TRUE(s.character->Rising());
    Vec4 linear, angular;
    ASSERT_TRUE(reader.Velocity(body, &linear, &angular));
    EXPECT_EQ(linear.x, v.x);
    EXPECT_EQ(linear.y, v.y);
    EXPECT_EQ(linear.z, v.z);
    // Pushed off-centre, it moves but does not turn.
    s.world->GetWriter().ApplyImpulseAt(body, Vec4(0, 0, 50), Vec4(0.3f, 1.2f, 0));
    for (int i = 0; i < 10; ++i)
        s.world->Step(1.0f / 60.0f);
    BodyTransform t;
    reader.Transform(body, &t);
    EXPECT_NEAR(t.rotation.Angle(), 0.0f, 1e-5f);

    EXPECT_FALSE(s.character->SetMaxSlopeCos(kNaN));
    EXPECT_FALSE(s.character->SetMaxSlopeCos(1.5f));
    EXPECT_FLOAT_EQ(s.character->MaxSlopeCos(), CharacterBody::kDefaultMaxSlopeCos);

    // Releasing the last reference takes the body out of the world.
    const int bodies = reader.BodyCount();
    s.character->RemoveReference();
    s.character = nullptr;
    EXPECT_EQ(reader.BodyCount(), bodies - 1);
    EXPECT_FALSE(reader.IsValid(body));
}

TEST(KitCharacter, CreateRefusesWhatCannotBeABody)
{
    std::unique_ptr<World> world = World::Create(WorldDesc{});
    ShapeRef capsule = ShapeRef::Adopt(MakeCapsule(Vec4(0, -0.5f, 0), Vec4(0, 0.5f, 0), 0.3f));
    const double at[3] = {0.0, 1.0, 0.0};
    const double bad[3] = {0.0, kNaN, 0.0};
    EXPECT_EQ(CharacterBody::Create(nullptr, *world, at, Quat(), 80.0f), nullptr);
    EXPECT_EQ(CharacterBody::Create(capsule.Get(), *world, bad, Quat(), 80.0f), nullptr);
    EXPECT_EQ(CharacterBody::Create(capsule.Get(), *world, at, Quat(), 0.0f), nullptr);
    EXPECT_EQ(world->GetReader().BodyCount(), 0);
}

}  // namespace
}  // namespace kit
