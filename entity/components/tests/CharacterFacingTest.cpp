#include <gtest/gtest.h>

#include <cmath>

#include "entity/components/CharacterComponent.h"
#include "entity/util/AngleMath.h"
#include "story/CharacterTimelinePlayer.h"

namespace {

constexpr float kDegree = 0.0174532925f;

// A character whose facing turns over half a second (custom level 10).
void GiveTurnDuration(CharacterComponent& c)
{
    c.facing.SetCustomDuration(0.5f);
    c.facing.SetReason(10, true);
}

TEST(CharacterFacingTest, SmallTargetChangesAreIgnoredUnlessExact)
{
    CharacterComponent c;
    GiveTurnDuration(c);
    c.SetTargetYaw(0.5f * kDegree, false);
    EXPECT_FLOAT_EQ(c.facing.GetTargetYaw(), 0.0f);
    EXPECT_FALSE(c.facing.IsTurning());
    c.SetTargetYaw(2.0f * kDegree, false);
    EXPECT_FLOAT_EQ(c.facing.GetTargetYaw(), 2.0f * kDegree);
    EXPECT_TRUE(c.facing.IsTurning());

    CharacterComponent exact;
    GiveTurnDuration(exact);
    exact.SetTargetYaw(1e-6f, true);
    EXPECT_FLOAT_EQ(exact.facing.GetTargetYaw(), 1e-6f);
    EXPECT_TRUE(exact.facing.IsTurning());
    CharacterComponent tiny;
    tiny.SetTargetYaw(1e-8f, true);
    EXPECT_FLOAT_EQ(tiny.facing.GetTargetYaw(), 0.0f) << "at or under the float epsilon";
}

TEST(CharacterFacingTest, SetRotationReducesPitchToYawAndLeavesNoTurn)
{
    CharacterComponent c;
    GiveTurnDuration(c);
    c.SetRotation(Vector3{0.3f, 1.0f, 0.0f});
    const float euler[3] = {0.3f, 1.0f, 0.0f};
    const float yaw = YawOfRotation(euler);
    EXPECT_FLOAT_EQ(c.facing.GetCurrentYaw(), yaw);
    EXPECT_FLOAT_EQ(c.facing.GetTargetYaw(), yaw);
    EXPECT_FLOAT_EQ(c.facing.GetCurrentRotation()[0], 0.0f);
    EXPECT_FALSE(c.facing.IsTurning());
}

TEST(CharacterFacingTest, SetYawRestartsARunningTurnWithTheFullDuration)
{
    CharacterComponent c;
    GiveTurnDuration(c);
    c.SetTargetYaw(1.0f, false);
    c.UpdateTurn(0.2f);
    ASSERT_GT(c.facing.GetTurn().elapsed, 0.0f);
    c.SetYaw(-0.5f);
    EXPECT_FLOAT_EQ(c.facing.GetCurrentYaw(), -0.5f);
    EXPECT_FLOAT_EQ(c.facing.GetTargetYaw(), 1.0f);
    EXPECT_FLOAT_EQ(c.facing.GetTurn().elapsed, 0.0f);
    EXPECT_FLOAT_EQ(c.facing.GetTurn().duration, 0.5f);
}

TEST(CharacterFacingTest, UpdateTurnAdvancesPausesOrStops)
{
    CharacterComponent c;
    GiveTurnDuration(c);
    c.SetTargetYaw(1.0f, false);
    c.UpdateTurn(0.25f);
    EXPECT_NEAR(c.facing.GetCurrentYaw(), 0.5f, 1e-4f) << "kind 8 allowed: the turn advances";

    CharacterTimelinePlayer player;
    player.SetCurrentTimeline(true, true);
    c.timelinePlayer = &player;
    c.SetCancelKindDisabled(8, true);
    c.UpdateTurn(0.1f);
    EXPECT_NEAR(c.facing.GetCurrentYaw(), 0.5f, 1e-4f) << "paused: neither advanced";
    EXPECT_TRUE(c.facing.IsTurning()) << "nor stopped";

    player.SetCurrentTimeline(true, false);
    c.UpdateTurn(0.1f);
    EXPECT_FALSE(c.facing.IsTurning());
    EXPECT_NEAR(c.facing.GetCurrentYaw(), 0.5f, 1e-4f) << "stopped where it was";
    EXPECT_NEAR(c.facing.GetTargetYaw(), 0.5f, 1e-4f);
}

TEST(CharacterFacingTest, DirectionsAndCone)
{
    CharacterComponent c;
    c.SetRotation(Vector3{0.0f, 1.5707964f, 0.0f});
    const Vector3 d = c.GetFacingDirection();
    EXPECT_NEAR(d.x, 1.0f, 1e-5f);
    EXPECT_NEAR(d.z, 0.0f, 1e-5f);

    c.facing.SetCurrentRotation(1.5707964f, 0.0f, 0.0f);
    const Vector3 up = c.GetFacingDirection();
    EXPECT_FLOAT_EQ(up.x, 0.0f);
    EXPECT_FLOAT_EQ(up.y, 0.0f);
    EXPECT_FLOAT_EQ(up.z, 0.0f);

    float angle = -1.0f;
    EXPECT_TRUE(CharacterComponent::IsDirectionWithinCone(Vector3{0, 0, 1}, Vector3{0, 0, -1}, &angle));
    EXPECT_NEAR(angle, 0.0f, 1e-6f);
    EXPECT_FALSE(CharacterComponent::IsDirectionWithinCone(Vector3{0, 0, 1}, Vector3{0, 0, 1}, nullptr));
    EXPECT_TRUE(CharacterComponent::IsDirectionWithinCone(Vector3{1, 0, 0}, Vector3{-0.2f, 0, 1}, nullptr))
        << "about 79 degrees";
}

}  // namespace
