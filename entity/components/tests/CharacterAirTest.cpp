#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Quaternion.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/SceneNodePool.h"

#include "entity/components/AnimationComponent.h"
#include "entity/components/CharacterBodyComponent.h"
#include "entity/components/CharacterComponent.h"
#include "entity/core/StandInComponents.h"

namespace {

TEST(CharacterAirTest, IsFallingInItsOrder)
{
    using C = CharacterComponent;
    struct Case {
        uint64_t flags;
        uint32_t lockBlock;
        float verticalSpeed;
        float airTime;
        bool ignoreJump;
        bool falling;
        const char* why;
    } cases[] = {
        {C::kAirRestricted | C::kAirLanding, 0, 0.0f, 9.0f, false, false, "bit 10 decides alone: landing, not rising"},
        {C::kAirRestricted, 0, 0.0f, 0.0f, false, true, "bit 10 without bit 11"},
        {C::kAirRestricted | C::kAirLanding, 0, 1.0f, 0.0f, false, true, "bit 10, rising"},
        {C::kAirborne, 0, 0.0f, 9.0f, false, false, "airborne decides alone"},
        {C::kAirborne, MovementLock::kBlockOn, 0.0f, 0.0f, false, true, "airborne with the lock on"},
        {C::kAirborne | (uint64_t(1) << 35), 0, 0.0f, 0.0f, false, true, "airborne with bit 35"},
        {C::kJumping, 0, 0.0f, 0.0f, false, true, "jumping"},
        {C::kJumping, 0, 0.0f, 0.0f, true, false, "jump ignored"},
        {C::kJumping | C::kFallingForced, 0, 0.0f, 0.0f, true, true, "bit 36 still forces"},
        {0, 0, 0.0f, 0.5f, false, true, "air time at the threshold"},
        {0, 0, 0.0f, 0.49f, false, false, "air time under it"},
    };
    for (const Case& k : cases) {
        CharacterComponent c;
        c.fallThreshold = 0.5f;
        c.flags = k.flags;
        c.movementLock.block = k.lockBlock;
        c.verticalMotion.speed.speed = k.verticalSpeed;
        c.airTime = k.airTime;
        EXPECT_EQ(c.IsFalling(k.ignoreJump), k.falling) << k.why;
    }
}

TEST(CharacterAirTest, AirborneRestrictsActionsAndAirTimeResets)
{
    CharacterComponent c;
    c.flags |= uint64_t(1) << 4;
    c.SetAirborne(true);
    EXPECT_TRUE(c.IsAirborne());
    EXPECT_TRUE(c.actionRestrictions.Test(10));
    EXPECT_EQ(c.flags & (uint64_t(1) << 4), 0u);
    c.fallThreshold = 0.7f;
    c.ResetAirTime(true);
    EXPECT_FLOAT_EQ(c.airTime, 0.7f);
    c.SetAirborne(false);
    EXPECT_FALSE(c.actionRestrictions.Test(10));
    c.movementLock.value = 3.0f;
    c.ResetAirTime(true);
    EXPECT_FLOAT_EQ(c.airTime, 0.0f);
    EXPECT_FLOAT_EQ(c.movementLock.value, 0.0f);
}

TEST(CharacterAirTest, VerticalSpeedNeedsGravityOrForce)
{
    CharacterComponent c;
    const bool gravity = c.verticalMotion.IsGravityEnabled();
    c.SetVerticalSpeed(-2.0f, false);
    EXPECT_FLOAT_EQ(c.verticalMotion.speed.speed, 0.0f) << "falling speed on the ground is refused";
    c.SetVerticalSpeed(2.0f, false);
    EXPECT_FLOAT_EQ(c.verticalMotion.speed.speed, gravity ? 2.0f : 0.0f);
    c.SetVerticalSpeed(-3.0f, true);
    EXPECT_FLOAT_EQ(c.verticalMotion.speed.speed, -3.0f);
    EXPECT_EQ(c.IsVerticalMotionEnabled(), gravity);
}

}  // namespace

namespace {

TEST(CharacterAirTest, WithoutAGroundHitTheHeightIsTheProbeLength)
{
    CharacterComponent c;
    EXPECT_FLOAT_EQ(c.GetHeightAboveGround(), 15.0f);
}

TEST(CharacterAirTest, AirStepGrowsAirTimeIntegratesGravityAndHandsTheBodyItsSpeed)
{
    CharacterBodyComponent body;
    CharacterComponent c;
    c.body = &body;
    c.SetAirborne(true);
    c.verticalMotion.gravityValue = -20.0f;
    c.UpdateAirAndVerticalMotion(0.1f);
    EXPECT_FLOAT_EQ(c.airTime, 0.1f);
    EXPECT_FLOAT_EQ(c.verticalMotion.speed.speed, -2.0f);
    EXPECT_FLOAT_EQ(body.velocity.y, -2.0f);

    // Falling with the fall factor asked for: the downward speed grows by the factor.
    c.verticalMotion.speed.factor = 0.5f;
    c.verticalMotion.speed.flags9 = SpeedTerms::kScaleFalling;
    c.UpdateAirAndVerticalMotion(0.1f);
    EXPECT_FLOAT_EQ(c.verticalMotion.speed.speed, -3.0f);

    // A grounded character at rest keeps its speed.
    CharacterComponent grounded;
    grounded.verticalMotion.gravityValue = -20.0f;
    grounded.UpdateAirAndVerticalMotion(0.1f);
    EXPECT_FLOAT_EQ(grounded.verticalMotion.speed.speed, 0.0f);
    EXPECT_FLOAT_EQ(grounded.airTime, 0.0f);
}

TEST(CharacterAirTest, ActionKind24SwitchesTheBodysHitVolumesOnlyOnAChange)
{
    ActionRestrictions::BuildMaskTableFrom(nullptr);  // every restriction bit blocks every kind
    CharacterBodyComponent body;
    CharacterComponent c;
    c.body = &body;
    c.flags |= CharacterComponent::kActionKind24Allowed;
    c.actionRestrictions.Set(24, true);
    c.UpdateAirAndVerticalMotion(0.0f);
    EXPECT_EQ(c.flags & CharacterComponent::kActionKind24Allowed, 0u);
    EXPECT_EQ(body.hitVolumeDisableCount, 1);
    c.UpdateAirAndVerticalMotion(0.0f);
    EXPECT_EQ(body.hitVolumeDisableCount, 1);
    c.actionRestrictions.Set(24, false);
    c.UpdateAirAndVerticalMotion(0.0f);
    EXPECT_NE(c.flags & CharacterComponent::kActionKind24Allowed, 0u);
    EXPECT_EQ(body.hitVolumeDisableCount, 0);
}

TEST(CharacterAirTest, HoverTargetIsCappedFiveOverTheOwnGround)
{
    const float carrierHigh = 8.0f;
    const float carrierLevel = 0.005f;
    const float carrierAbove = 2.0f;
    EXPECT_FLOAT_EQ(CharacterComponent::HoverTargetHeight(0.0f, &carrierHigh, 1.0f), 5.0f);
    EXPECT_FLOAT_EQ(CharacterComponent::HoverTargetHeight(0.0f, &carrierLevel, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(CharacterComponent::HoverTargetHeight(0.0f, &carrierAbove, 1.0f), 3.0f);
    EXPECT_FLOAT_EQ(CharacterComponent::HoverTargetHeight(0.0f, nullptr, 1.5f), 1.5f);
}

TEST(CharacterAirTest, BodyMovementAddsTheMotionDeltaOnceAndTakesTheFacing)
{
    CharacterBodyComponent body;
    CharacterComponent c;
    c.body = &body;
    c.facing.SetCurrentRotation(0.0f, 1.0f, 0.0f);
    c.motionDelta = Vector3{1.0f, 0.0f, 2.0f};
    c.ApplyBodyMovement(0.1f);
    EXPECT_FLOAT_EQ(body.targetPosition.local.x, 1.0f);
    EXPECT_FLOAT_EQ(body.targetPosition.local.z, 2.0f);
    EXPECT_FLOAT_EQ(body.targetRotation.y, 1.0f);
    EXPECT_FLOAT_EQ(c.motionDelta.x, 0.0f);
    c.ApplyBodyMovement(0.1f);
    EXPECT_FLOAT_EQ(body.targetPosition.local.x, 1.0f);
}

}  // namespace

namespace {

// The forward axis (+z) turned by Euler angles.
Vector3 ForwardOf(const Vector3& euler)
{
    Quaternion q;
    const float angles[3] = {euler.x, euler.y, euler.z};
    Quaternion::FromEulerAngles(&q, angles);
    Vector3 out;
    Quaternion::RotateVector(&out, q, Vector3{0.0f, 0.0f, 1.0f});
    return out;
}

TEST(CharacterBodyMovementTest, TheBodyTakesTheTiltOnlyWithFlag13AndNoControlMode)
{
    CharacterBodyComponent body;
    CharacterComponent c;
    c.body = &body;
    c.facing.SetCurrentRotation(0.0f, 0.5f, 0.0f);
    c.bodyTilt = Vector3{0.3f, 0.0f, 0.0f};
    c.ApplyBodyMovement(0.1f);
    EXPECT_FLOAT_EQ(body.targetRotation.x, 0.0f) << "no flag 13: the facing only";
    EXPECT_FLOAT_EQ(body.targetRotation.y, 0.5f);

    c.flags |= CharacterComponent::kBodyTilted;
    c.ApplyBodyMovement(0.1f);
    // Pitched about its own x axis: the forward axis of yaw 0.5 leans down by 0.3.
    const Vector3 forward = ForwardOf(body.targetRotation);
    EXPECT_NEAR(forward.x, std::sin(0.5f) * std::cos(0.3f), 1e-5f);
    EXPECT_NEAR(forward.y, -std::sin(0.3f), 1e-5f);
    EXPECT_NEAR(forward.z, std::cos(0.5f) * std::cos(0.3f), 1e-5f);

    // Under a control mode the tilt is not used.
    int modeRow = 0;
    c.controlModeRow = reinterpret_cast<const DataRow*>(&modeRow);
    c.ApplyBodyMovement(0.1f);
    EXPECT_FLOAT_EQ(body.targetRotation.x, 0.0f);
    c.controlModeRow = nullptr;

    // A zero tilt gives the facing yaw only.
    c.bodyTilt = Vector3{};
    c.facing.SetCurrentRotation(0.0f, -1.0f, 0.0f);
    c.ApplyBodyMovement(0.1f);
    EXPECT_FLOAT_EQ(body.targetRotation.x, 0.0f);
    EXPECT_FLOAT_EQ(body.targetRotation.y, -1.0f);
    EXPECT_FLOAT_EQ(body.targetRotation.z, 0.0f);
}

TEST(CharacterBodyMovementTest, TiltsTurnAboutTheAxesTheEarlierTiltsLeft)
{
    // A quarter turn about x points the forward axis down and the character's own y along the
    // world's +z; a quarter turn about that own y then swings the forward axis to +x.
    const Vector3 euler = CharacterComponent::TiltedRotation(0.0f, Vector3{1.5707964f, 1.5707964f, 0.0f});
    const Vector3 forward = ForwardOf(euler);
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-5f);
}

TEST(CharacterBodyMovementTest, ASuspendedBodyOnlyLosesThePendingMotion)
{
    CharacterBodyComponent body;
    CharacterComponent c;
    c.body = &body;
    body.flags |= CharacterBodyComponent::kSuspended;
    c.motionDelta = Vector3{1.0f, 0.0f, 0.0f};
    c.ApplyBodyMovement(0.1f);
    EXPECT_FLOAT_EQ(body.targetPosition.local.x, 0.0f);
    EXPECT_FLOAT_EQ(c.motionDelta.x, 0.0f);
}

}  // namespace

namespace {

// A scene-node pool with one sector node, for the tests' move targets.
struct SectorNode {
    SectorNode()
    {
        SceneNodePoolParameters parameters;
        parameters.capacity = 16;
        if (SceneNodePool::Create(parameters)) {
            sector = SceneNodePool::Get()->CreateNode(0);
        }
    }
    ~SectorNode()
    {
        if (sector != nullptr) {
            sector->Release();
        }
        SceneNodePool::Destroy();
    }
    SectorNode(const SectorNode&) = delete;
    SectorNode& operator=(const SectorNode&) = delete;
    SceneNode* sector = nullptr;
};

TEST(CharacterBodyMovementTest, APendingMoveTargetPlacesTheBodyOnceAndIsCleared)
{
    SectorNode node;
    SceneNode* sector = node.sector;
    ASSERT_NE(sector, nullptr);
    CharacterBodyComponent body;
    CharacterComponent c;
    c.body = &body;
    EXPECT_FLOAT_EQ(c.GetPredictedPosition().local.x, 0.0f);
    c.motionDelta = Vector3{0.5f, 0.0f, 0.0f};
    EXPECT_FLOAT_EQ(c.GetPredictedPosition().local.x, 0.5f) << "no target: the body plus the pending motion";

    c.SetMoveTarget(WorldPosition{sector, Vector3{3.0f, 1.0f, 4.0f}}, 1.25f, 0, 1);
    EXPECT_NE(body.flags & CharacterBodyComponent::kMoveTargetPending, 0u);
    EXPECT_FLOAT_EQ(c.GetPredictedPosition().local.z, 4.0f);

    // A teleport meanwhile moves the target along and asks for no sweep.
    c.Teleport(WorldPosition{sector, Vector3{5.0f, 0.0f, 6.0f}}, Vector3{0.0f, 2.0f, 0.0f});
    EXPECT_FLOAT_EQ(c.moveTarget.position.local.x, 5.0f);
    EXPECT_FLOAT_EQ(c.moveTarget.yaw, 2.0f);
    EXPECT_EQ(c.moveTarget.mode, 1);

    c.motionDelta = Vector3{9.0f, 0.0f, 0.0f};
    c.ApplyBodyMovement(0.1f);
    EXPECT_EQ(body.targetPosition.sector, sector);
    EXPECT_FLOAT_EQ(body.targetPosition.local.x, 5.0f) << "the pending motion is not added";
    EXPECT_FLOAT_EQ(body.targetPosition.local.z, 6.0f);
    EXPECT_FLOAT_EQ(body.targetRotation.y, 2.0f);
    EXPECT_FLOAT_EQ(c.facing.GetCurrentYaw(), 2.0f);
    EXPECT_FLOAT_EQ(c.motionDelta.x, 0.0f);
    EXPECT_EQ(body.flags & CharacterBodyComponent::kMoveTargetPending, 0u);
    EXPECT_FALSE(c.moveTarget.position.HasSector());

    // The next frame moves by the character's own motion again.
    c.motionDelta = Vector3{1.0f, 0.0f, 0.0f};
    c.ApplyBodyMovement(0.1f);
    EXPECT_FLOAT_EQ(body.targetPosition.local.x, 6.0f);
}

TEST(CharacterBodyMovementTest, AnArrivalNoticeAsksTheBoundAnimationForAPoseReset)
{
    SectorNode node;
    SceneNode* sector = node.sector;
    ASSERT_NE(sector, nullptr);
    struct Case {
        int16_t value;
        bool bound;
        bool reset;
        const char* why;
    } cases[] = {
        {1, true, true, "low byte set"},
        {0x0100, true, false, "only the low byte is the notice"},
        {0, true, false, "no notice"},
        {1, false, false, "a stand-in is never written"},
    };
    for (const Case& k : cases) {
        CharacterBodyComponent body;
        AnimationComponent animation;
        StandInComponent<AnimationComponent> standIn;
        CharacterComponent c;
        c.body = &body;
        c.animation = k.bound ? &animation : ComponentAs<AnimationComponent>(&standIn);
        c.SetMoveTarget(WorldPosition{sector, Vector3{1.0f, 0.0f, 2.0f}}, 0.5f, 1, k.value);
        c.ApplyBodyMovement(0.1f);
        EXPECT_FLOAT_EQ(body.targetPosition.local.z, 2.0f) << k.why;
        EXPECT_EQ((animation.flags & AnimationComponent::kPoseResetRequested) != 0, k.reset) << k.why;
    }
}

}  // namespace
