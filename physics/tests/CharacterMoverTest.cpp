#include "host/kit/kit_shape.h"
#include "host/kit/kit_world.h"
#include "physics/CharacterMover.h"
#include "physics/CollisionFilter.h"
#include "physics/PhysicsGeometry.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/PhysicsWorldSystem.h"
#include "physics/ShapeBuilder.h"
#include "physics/SupportQuery.h"
#include "physics/SweepQuery.h"
#include "physics/tests/StartedPhysicsWorlds.h"
#include "platform/core/DeltaTimer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr CollisionFilterWord kCourseWord = 1u << 4;
constexpr float kRadius = 0.3f;
constexpr float kHalfHeight = 0.6f;
constexpr float kFrame = 1.0f / 60.0f;

struct CourseBox {
    float centre[3];
    float half[3];
    float rollDegrees = 0.0f;  // about z
};

MoverParams CourseParams(int32_t moverKind = MoverParams::kHullMover, uint32_t shapeKind = MoverShapeParams::kCapsule)
{
    MoverParams params;
    params.shape = MoverShapeParams{shapeKind, kRadius, kHalfHeight, 0.01f, 16};
    params.slopeLimit = 45.0f;
    params.stepHeight = 0.5f;
    params.moverKind = moverKind;
    return params;
}

// The floor (top at y 0) plus a course's boxes in world 0; the mover's own body is a static box far away.
class CharacterMoverCourse : public StartedPhysicsWorlds {
protected:
    void SetUp() override
    {
        StartedPhysicsWorlds::SetUp();
        if (HasFatalFailure())
            return;
        timer.delta = 5000;  // 1/60 s
        system->SetFrameTimer(&timer);
        AddBox(CourseBox{{0, -0.5f, 0}, {50, 0.5f, 50}});
        ownBody = AddBox(CourseBox{{0, -100, 0}, {0.1f, 0.1f, 0.1f}});
    }
    void TearDown() override
    {
        DestroyCharacterMover(mover);
        mover = nullptr;
        if (system != nullptr)
            system->SetFrameTimer(nullptr);
        StartedPhysicsWorlds::TearDown();
    }
    int64_t AddBox(const CourseBox& box)
    {
        kit::Shape* shape = kit::MakeBox(kit::Vec4(box.half[0], box.half[1], box.half[2]));
        shape->SetUserData(MakeShapeUserData(3, kCourseWord));
        kit::BodyDesc desc;
        desc.shape = shape;
        desc.position[0] = box.centre[0];
        desc.position[1] = box.centre[1];
        desc.position[2] = box.centre[2];
        desc.rotation = EulerToQuaternion({0.0f, 0.0f, box.rollDegrees * 0.017453292f});
        PhysicsWorldWriteAccess access(0);
        const int64_t body = access.GetWriter()->CreateBody(desc, true);
        shape->RemoveReference();
        return body;
    }
    void Make(const MoverParams& params = CourseParams())
    {
        mover = CreateCharacterMover(params, system->GetWorldPair(), system->GetShapeBuilder());
        ASSERT_NE(mover, nullptr);
    }
    MoverStepInput Input(kit::Vec4 foot, kit::Vec4 velocity) const
    {
        MoverStepInput input;
        input.ownBody = ownBody;
        input.filterWord = kCourseWord;
        input.velocity = velocity;
        input.fallVelocity = velocity;
        input.rising = velocity.y > kPhysicsEpsilon ? 1 : 0;
        input.foot = foot;
        input.centre = foot + kit::Vec4(0, kRadius + kHalfHeight, 0, 0);
        return input;
    }
    // Step and support check once per frame, as the controller does around the physics step.
    // `gravity` adds a fall speed while the mover is unsupported.
    kit::Vec4 Walk(kit::Vec4 foot, kit::Vec4 velocity, int frames, bool gravity = false,
                   std::vector<kit::Vec4>* path = nullptr, std::vector<bool>* support = nullptr)
    {
        float fall = 0.0f;
        for (int i = 0; i < frames; ++i) {
            kit::Vec4 v = velocity;
            if (gravity) {
                fall = mover->supported != 0 ? 0.0f : fall - 9.81f * kFrame;
                v.y += fall;
            }
            MoverStepOutput moved;
            mover->Step(Input(foot, v), &moved);
            MoverStepOutput checked;
            mover->CheckSupport(Input(moved.foot, v), &checked);
            foot = checked.foot;
            if (path != nullptr)
                path->push_back(foot);
            if (support != nullptr)
                support->push_back(mover->supported != 0);
        }
        return foot;
    }

    DeltaTimer timer;
    int64_t ownBody = -1;
    CharacterMover* mover = nullptr;
};

// A ramp rising along +x from (2, 0) at `degrees`.
CourseBox Ramp(float degrees)
{
    const float a = degrees * 0.017453292f;
    return CourseBox{{2.0f + 3.0f * std::cos(a) + 0.5f * std::sin(a), 3.0f * std::sin(a) - 0.5f * std::cos(a), 0.0f},
                     {3.0f, 0.5f, 3.0f},
                     degrees};
}

}  // namespace

TEST_F(CharacterMoverCourse, RampsUnderAndOverTheSlopeLimit)
{
    struct Case {
        float degrees;
        bool climbs;
    };
    for (const Case& c : {Case{30.0f, true}, Case{50.0f, false}}) {
        const int64_t ramp = AddBox(Ramp(c.degrees));
        Make();
        const kit::Vec4 end = Walk(kit::Vec4(0, 0, 0, 1), kit::Vec4(2, 0, 0, 0), 120);
        if (c.climbs) {
            EXPECT_GT(end.x, 3.0f) << c.degrees;
            // On the slope: the foot is on the ramp's surface at its x.
            EXPECT_NEAR(end.y, (end.x - 2.0f) * std::tan(c.degrees * 0.017453292f), 0.1f) << c.degrees;
            EXPECT_EQ(mover->supported, 1);
        } else {
            EXPECT_LT(end.x, 2.1f) << c.degrees;
            EXPECT_LT(end.y, 0.2f) << c.degrees;
        }
        DestroyCharacterMover(mover);
        mover = nullptr;
        PhysicsWorldWriteAccess access(0);
        access.GetWriter()->DestroyBody(ramp);
    }
}

TEST_F(CharacterMoverCourse, StepsUnderAndOverTheStepHeight)
{
    struct Case {
        float height;
        bool climbs;
    };
    for (const Case& c : {Case{0.4f, true}, Case{0.7f, false}}) {
        const int64_t step = AddBox(CourseBox{{3.0f, 0.5f * c.height, 0.0f}, {1.0f, 0.5f * c.height, 3.0f}});
        Make();
        const kit::Vec4 end = Walk(kit::Vec4(0, 0, 0, 1), kit::Vec4(2, 0, 0, 0), 120);
        if (c.climbs) {
            EXPECT_GT(end.x, 2.3f) << c.height;
            EXPECT_NEAR(end.y, c.height, 0.02f) << c.height;
            EXPECT_EQ(mover->supported, 1);
        } else {
            EXPECT_LT(end.x, 2.0f - kRadius + 0.02f) << c.height;
            EXPECT_NEAR(end.y, 0.0f, 0.02f) << c.height;
        }
        DestroyCharacterMover(mover);
        mover = nullptr;
        PhysicsWorldWriteAccess access(0);
        access.GetWriter()->DestroyBody(step);
    }
}

TEST_F(CharacterMoverCourse, ACornerEndsOnTheCreaseWithoutOscillating)
{
    AddBox(CourseBox{{2.5f, 1.5f, 0.0f}, {0.5f, 1.5f, 3.0f}});  // wall facing -x at x 2
    AddBox(CourseBox{{0.0f, 1.5f, 2.5f}, {3.0f, 1.5f, 0.5f}});  // wall facing -z at z 2
    Make();
    std::vector<kit::Vec4> path;
    const kit::Vec4 end = Walk(kit::Vec4(0, 0, 0, 1), kit::Vec4(2, 0, 3, 0), 90, false, &path);
    EXPECT_NEAR(end.x, 2.0f - kRadius, 0.03f);
    EXPECT_NEAR(end.z, 2.0f - kRadius, 0.03f);
    EXPECT_NEAR(end.y, 0.0f, 0.02f);
    for (size_t i = path.size() - 20; i < path.size(); ++i) {
        EXPECT_NEAR(path[i].x, end.x, 1e-3f);
        EXPECT_NEAR(path[i].z, end.z, 1e-3f);
    }
}

TEST_F(CharacterMoverCourse, ALedgeLeavesTheMoverUnsupportedUntilItLands)
{
    AddBox(CourseBox{{-2.0f, 0.5f, 0.0f}, {2.0f, 0.5f, 3.0f}});  // a platform, top at 1, edge at x 0
    Make();
    std::vector<kit::Vec4> path;
    std::vector<bool> support;
    const kit::Vec4 end = Walk(kit::Vec4(-1, 1, 0, 1), kit::Vec4(2, 0, 0, 0), 90, true, &path, &support);
    bool leftTheLedge = false;
    for (size_t i = 0; i < path.size(); ++i)
        leftTheLedge = leftTheLedge || (!support[i] && path[i].x > 0.0f && path[i].y > 0.05f);
    EXPECT_TRUE(leftTheLedge);
    EXPECT_TRUE(support.back());
    EXPECT_NEAR(end.y, 0.0f, 0.02f);
    EXPECT_GT(end.x, 1.5f);
}
