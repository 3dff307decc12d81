#include "host/kit/kit_world.h"
#include "physics/CharacterController.h"
#include "physics/CharacterMover.h"
#include "physics/MoverCharacterController.h"
#include "physics/PhysicsBodyInterface.h"
#include "physics/PhysicsTaskRunner.h"
#include "physics/BodyRegistry.h"
#include "physics/PhysicsWorldAccess.h"
#include "physics/PhysicsWorldSystem.h"
#include "physics/RigidBodyCharacterController.h"
#include "physics/ShapeDescs.h"
#include "physics/tests/StartedPhysicsWorlds.h"
#include "platform/core/DeltaTimer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr BodyKey kCharacter = 0x5000;

CollisionFilter CourseFilter()
{
    CollisionFilter filter;
    filter.collideWith = 1;
    return filter;
}

BodyShapeDesc Character(uint32_t controllerKind, int32_t moverKind = MoverParams::kHullMover, float radius = 0.3f)
{
    BodyShapeDesc desc;
    desc.kind = BodyShapeDesc::kProxy;
    desc.motionKind = 3;
    desc.mass = 80.0f;
    desc.enabled = 1;
    desc.position[1] = 0.9f;
    MoverParams& mover = desc.params.proxy.mover;
    mover.shape = MoverShapeParams{MoverShapeParams::kCapsule, radius, 0.6f, 0.01f, 16};
    mover.slopeLimit = 45.0f;
    mover.stepHeight = 0.5f;
    mover.controllerKind = controllerKind;
    mover.moverKind = moverKind;
    return desc;
}

BodyShapeDesc StaticBox(float x, float y, float z, float hx, float hy, float hz, float rollDegrees = 0.0f)
{
    BodyShapeDesc desc;
    desc.kind = BodyShapeDesc::kBox;
    desc.motionKind = 1;
    desc.position[0] = x;
    desc.position[1] = y;
    desc.position[2] = z;
    desc.rotation[2] = rollDegrees * 0.017453292f;
    desc.enabled = 1;
    desc.params.box.halfExtents[0] = hx;
    desc.params.box.halfExtents[1] = hy;
    desc.params.box.halfExtents[2] = hz;
    return desc;
}

class CharacterControllerTest : public StartedPhysicsWorlds {
protected:
    void SetUp() override
    {
        StartedPhysicsWorlds::SetUp();
        if (HasFatalFailure())
            return;
        timer.delta = 5000;  // 1/60 s
        system->SetFrameTimer(&timer);
        body = system->CreateBodyInterface();
        ASSERT_NE(body, nullptr);
        ASSERT_TRUE(body->AddBody(1, CourseFilter(), StaticBox(0, -0.5f, 0, 50, 0.5f, 50)));
    }
    void TearDown() override
    {
        if (system != nullptr) {
            system->ReleaseBodyInterface(&body);
            system->SetFrameTimer(nullptr);
        }
        StartedPhysicsWorlds::TearDown();
    }
    int32_t Bodies()
    {
        PhysicsWorldReadAccess access(0);
        return access.GetReader()->BodyCount();
    }
    kit::Vec4 CentreOf(int64_t id)
    {
        PhysicsWorldReadAccess access(0);
        kit::BodyTransform t;
        access.GetReader()->Transform(id, &t);
        return kit::Vec4(static_cast<float>(t.position[0]), static_cast<float>(t.position[1]),
                         static_cast<float>(t.position[2]), 1.0f);
    }
    MoverCharacterController* Mover() { return static_cast<MoverCharacterController*>(body->Controller()); }

    DeltaTimer timer;
    PhysicsBodyInterface* body = nullptr;
};

}  // namespace

TEST_F(CharacterControllerTest, SlopeAndStepLimitsAreClampedOnAttach)
{
    struct Case {
        float slope;
        float step;
        float slopeWanted;
        float stepWanted;
    };
    const Case cases[] = {{85.0f, 0.0f, 80.5f, 0.1f}, {5.0f, 0.05f, 10.0f, 0.1f}, {45.0f, 12.0f, 45.0f, 10.0f}};
    for (uint32_t controllerKind : {0u, 1u}) {
        for (const Case& c : cases) {
            BodyShapeDesc desc = Character(controllerKind);
            desc.params.proxy.mover.slopeLimit = c.slope;
            desc.params.proxy.mover.stepHeight = c.step;
            ASSERT_TRUE(body->AddBody(kCharacter, CourseFilter(), desc));
            const MoverParams& stored = body->Controller()->Description().params.proxy.mover;
            EXPECT_FLOAT_EQ(stored.slopeLimit, c.slopeWanted);
            EXPECT_FLOAT_EQ(stored.stepHeight, c.stepWanted);
            if (controllerKind == 0) {
                EXPECT_FLOAT_EQ(Mover()->Mover()->Params().slopeLimit, c.slopeWanted);
                EXPECT_FLOAT_EQ(Mover()->Mover()->Params().stepHeight, c.stepWanted);
            }
            ASSERT_TRUE(body->RemoveBody(kCharacter));
        }
    }
}

TEST_F(CharacterControllerTest, BadCharactersMakeNoControllerAndLeaveNothing)
{
    const int32_t before = Bodies();
    BodyShapeDesc moverKind = Character(0, 3);
    BodyShapeDesc shapeKind = Character(0);
    shapeKind.params.proxy.mover.shape.kind = 5;
    BodyShapeDesc rigidShapeKind = Character(1);
    rigidShapeKind.params.proxy.mover.shape.kind = 5;
    BodyShapeDesc thin = Character(0, MoverParams::kHullMover, 0.02f);
    BodyShapeDesc controllerKind = Character(2);
    for (const BodyShapeDesc* desc : {&moverKind, &shapeKind, &rigidShapeKind, &thin, &controllerKind}) {
        EXPECT_FALSE(body->AddBody(kCharacter, CourseFilter(), *desc));
        EXPECT_EQ(body->Controller(), nullptr);
        EXPECT_EQ(Bodies(), before);
        int64_t id = -1;
        int32_t world = -1;
        EXPECT_FALSE(body->Registry().Find(kCharacter, &id, &world));
        EXPECT_EQ(PhysicsTaskRunner::Get()->List(0).Size(), 0u);
    }
    EXPECT_EQ(CreateCharacterMover(moverKind.params.proxy.mover, nullptr, nullptr), nullptr);
    for (int32_t kind : {0, 1, 2}) {
        MoverParams params = shapeKind.params.proxy.mover;
        params.moverKind = kind;
        EXPECT_EQ(CreateCharacterMover(params, system->GetWorldPair(), system->GetShapeBuilder()), nullptr) << kind;
    }
}

TEST_F(CharacterControllerTest, TeleportPlacesTheCentreAboveTheFootAndSkipsSmallMoves)
{
    ASSERT_TRUE(body->AddBody(kCharacter, CourseFilter(), Character(0)));
    CharacterController* controller = body->Controller();
    ASSERT_TRUE(body->TeleportController(kCharacter, Vector3(0, 0, 0), Vector3()));
    EXPECT_NEAR(CentreOf(controller->Body()).y, 0.9f, 1e-5f);

    struct Case {
        float move;
        bool moves;
    };
    for (const Case& c : {Case{0.00005f, false}, Case{0.001f, true}}) {
        PhysicsWorldWriteAccess access(0);
        ASSERT_TRUE(controller->Teleport(Vector3(50.0f, -0.9f, 0.0f), Vector3(), false, *access.GetWriter()));
        ASSERT_TRUE(controller->Teleport(Vector3(50.0f + c.move, -0.9f, 0.0f), Vector3(), true, *access.GetWriter()));
        kit::BodyTransform t;
        access.GetReader()->Transform(controller->Body(), &t);
        EXPECT_EQ(t.position[0] != 50.0, c.moves) << c.move;
    }

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const kit::Vec4 before = CentreOf(controller->Body());
    EXPECT_FALSE(body->TeleportController(kCharacter, Vector3(nan, 0, 0), Vector3()));
    EXPECT_FALSE(body->TeleportController(kCharacter, Vector3(0, std::numeric_limits<float>::infinity(), 0), Vector3()));
    const kit::Vec4 after = CentreOf(controller->Body());
    EXPECT_EQ(before.x, after.x);
    EXPECT_EQ(before.y, after.y);
}

TEST_F(CharacterControllerTest, FastVelocitiesAreScaledToTenRadiiAStep)
{
    timer.delta = 30000;  // 0.1 s
    BodyShapeDesc desc = Character(0, MoverParams::kProbeMover, 5.0f);
    desc.position[1] = 5.6f;
    ASSERT_TRUE(body->AddBody(kCharacter, CourseFilter(), desc));
    ASSERT_TRUE(body->SetVelocity(kCharacter, Vector3(600.0f, 0.0f, 800.0f), Vector3()));
    MoverCharacterController::PreStepMove(Mover(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(Mover()->ResultReady());
    EXPECT_NEAR(Mover()->PendingVector().Length3(), 500.0f, 1e-2f);
    EXPECT_NEAR(Mover()->PendingVector().x / Mover()->PendingVector().z, 0.75f, 1e-5f);
}

TEST_F(CharacterControllerTest, ANonFinitePendingVectorNeverReachesTheKit)
{
    ASSERT_TRUE(body->AddBody(kCharacter, CourseFilter(), Character(0)));
    const int64_t id = body->Controller()->Body();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Mover()->SetPendingForTest(kit::Vec4(nan, 0, 0, 0), kit::Vec4(0, 0, 0, 1));
    MoverCharacterController::PreStepApply(Mover(), nullptr, nullptr, nullptr);
    PhysicsWorldReadAccess access(0);
    kit::Vec4 linear;
    kit::Vec4 angular;
    ASSERT_TRUE(access.GetReader()->Velocity(id, &linear, &angular));
    EXPECT_TRUE(linear.IsFinite3());
}

TEST_F(CharacterControllerTest, AnOriginShiftRaisesTheSmoothedHeightAndAsksForASupportCheck)
{
    ASSERT_TRUE(body->AddBody(kCharacter, CourseFilter(), Character(0)));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(system->Step());
    MoverCharacterController* controller = Mover();
    const float smoothed = controller->SmoothedHeight();
    const float spring = controller->SpringPosition();
    controller->Mover()->supportCheckRequested = 0;
    system->GetWorldPair()->pendingOriginShift = kit::Vec4(0, 3, 0);
    MoverCharacterController::PreStepMove(controller, nullptr, nullptr, nullptr);
    system->GetWorldPair()->pendingOriginShift = kit::Vec4();
    EXPECT_NEAR(controller->SmoothedHeight(), smoothed + 3.0f, 1e-5f);
    EXPECT_NEAR(controller->SpringPosition(), spring + 3.0f, 1e-5f);
    EXPECT_EQ(controller->Mover()->supportCheckRequested, 1);
}

TEST_F(CharacterControllerTest, TheSmoothedHeightFollowsAStepThroughTheSpring)
{
    ASSERT_TRUE(body->AddBody(2, CourseFilter(), StaticBox(5.0f, 0.2f, 0.0f, 3.0f, 0.2f, 3.0f)));
    ASSERT_TRUE(body->AddBody(kCharacter, CourseFilter(), Character(0)));
    ASSERT_TRUE(body->SetVelocity(kCharacter, Vector3(1.5f, 0.0f, 0.0f), Vector3()));
    float previous = 0.0f;
    float largestJump = 0.0f;
    bool lagged = false;
    for (int i = 0; i < 150; ++i) {
        ASSERT_TRUE(system->Step());
        const MoverCharacterController* controller = Mover();
        const float smoothed = controller->SmoothedHeight();
        const float physical = smoothed + controller->HeightOffset();
        if (i > 5)
            largestJump = std::max(largestJump, std::fabs(smoothed - previous));
        lagged = lagged || (physical > 0.2f && controller->HeightOffset() > 0.03f);
        previous = smoothed;
    }
    const kit::Vec4 centre = CentreOf(body->Controller()->Body());
    EXPECT_GT(centre.x, 3.0f);
    EXPECT_NEAR(Mover()->SmoothedHeight(), 0.4f, 0.02f);
    EXPECT_TRUE(lagged);
    EXPECT_LT(largestJump, 0.1f);
    bool supported = false;
    EXPECT_TRUE(body->IsControllerSupported(kCharacter, &supported));
    EXPECT_TRUE(supported);
    SupportInfo info;
    ASSERT_TRUE(body->GetSupportInfo(kCharacter, &info));
    EXPECT_EQ(info.supported, 1);
    EXPECT_NEAR(info.normal[1], 1.0f, 1e-3f);
    EXPECT_LT(std::fabs(info.separation), 0.02f);
}

TEST_F(CharacterControllerTest, RigidBodyControllerMovesInTheStepAndReportsItsSupport)
{
    ASSERT_TRUE(body->AddBody(2, CourseFilter(), StaticBox(20.0f, 0.0f, 0.0f, 3.0f, 0.5f, 3.0f, 60.0f)));
    BodyShapeDesc desc = Character(1);
    desc.position[1] = 0.95f;
    ASSERT_TRUE(body->AddBody(kCharacter, CourseFilter(), desc));
    auto* controller = static_cast<RigidBodyCharacterController*>(body->Controller());
    const int64_t id = controller->Body();
    ASSERT_TRUE(body->SetVelocity(kCharacter, Vector3(1.0f, 0.0f, 0.0f), Vector3()));
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(system->Step());
    EXPECT_GT(CentreOf(id).x, 0.3f);
    EXPECT_EQ(controller->SupportState(), 2);
    EXPECT_TRUE(controller->IsSupported());

    ASSERT_TRUE(body->SetVelocity(kCharacter, Vector3(), Vector3()));
    ASSERT_TRUE(body->TeleportController(kCharacter, Vector3(20.0f, 1.3f, 0.0f), Vector3()));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(system->Step());
    EXPECT_EQ(controller->SupportState(), 1);

    ASSERT_TRUE(body->TeleportController(kCharacter, Vector3(-20.0f, 30.0f, 0.0f), Vector3()));
    ASSERT_TRUE(system->Step());
    EXPECT_EQ(controller->SupportState(), 0);
    EXPECT_FALSE(controller->IsSupported());
    ASSERT_TRUE(body->RemoveBody(kCharacter));
    EXPECT_EQ(body->Controller(), nullptr);
}

TEST_F(CharacterControllerTest, EveryMoverWithACylinderKeepsItsHullVertices)
{
    for (int32_t kind : {0, 1, 2}) {
        MoverParams params = Character(0, kind).params.proxy.mover;
        params.shape = MoverShapeParams{MoverShapeParams::kCylinder, 0.3f, 0.9f, 0.01f, 16};
        CharacterMover* mover = CreateCharacterMover(params, system->GetWorldPair(), system->GetShapeBuilder());
        ASSERT_NE(mover, nullptr) << kind;
        EXPECT_GT(mover->HullVertices().count, 0) << kind;
        // A cylinder just above the floor: found and measured with its hull (a landing mover
        // lands on the step after its support check).
        MoverStepInput input;
        input.level = 3;
        input.filterWord = CourseFilter().ToFilterWord();
        input.velocity = kit::Vec4(0.5f, 0, 0, 0);
        input.foot = kit::Vec4(0, 0.02f, 0, 1);
        input.centre = kit::Vec4(0, 0.92f, 0, 1);
        mover->supported = 0;
        MoverStepOutput output;
        for (int frame = 0; frame < 3; ++frame) {
            MoverStepOutput moved;
            mover->Step(input, &moved);
            input.foot = moved.foot;
            input.centre = moved.centre;
            mover->CheckSupport(input, &output);
            input.foot = output.foot;
            input.centre = output.centre;
        }
        EXPECT_EQ(mover->supported, 1) << kind;
        EXPECT_NEAR(output.foot.y, 0.0f, 0.02f) << kind;
        EXPECT_LT(std::fabs(mover->GetSupportInfo().separation), 0.02f) << kind;
        DestroyCharacterMover(mover);
    }
}
