#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "entity/actor/FacingController.h"
#include "entity/util/AngleMath.h"
#include "entity/actor/tests/ActorTables.h"

namespace {

using actor_test::ActorTables;
using actor_test::FloatRecord;

constexpr float kDegree = kPi / 180.0f;
constexpr uint32_t kTurnRow = 1;   // level 0: 1 s, level 3: 0.3 s, level 7: 0.7 s, other levels 0
constexpr uint32_t kOtherRow = 2;  // level 0: 2 s, level 3: 0.6 s

class FacingFixture : public ActorTables {
protected:
    void SetUp() override
    {
        ActorTables::SetUp();
        TableWriter movement(1);
        movement.AddRow({kTurnRow}, FloatRecord(kColumns, {{4, 1.0f}, {33, 0.3f}, {6, 0.7f}}));
        movement.AddRow({kOtherRow}, FloatRecord(kColumns, {{4, 2.0f}, {33, 0.6f}}));
        Fill(42, movement);
        facing.SetRow(FindTableRow(42, kTurnRow));
    }

    FacingController facing;
};

TEST_F(FacingFixture, SmallTargetChangesAreIgnoredUnlessExact)
{
    EXPECT_FLOAT_EQ(facing.GetActiveDuration(), 1.0f);
    EXPECT_FALSE(facing.IsTurning());

    facing.SetTargetRotation(0.0f, 0.5f * kDegree, 0.0f, false);
    EXPECT_EQ(facing.GetTargetYaw(), 0.0f);
    EXPECT_FALSE(facing.IsTurning());

    facing.SetTargetRotation(0.0f, 0.5f * kDegree, 0.0f, true);
    EXPECT_FLOAT_EQ(facing.GetTargetYaw(), 0.5f * kDegree);
    EXPECT_TRUE(facing.IsTurning());

    FacingController other;
    other.SetRow(FindTableRow(42, kTurnRow));
    other.SetTargetRotation(0.0f, 1.0f * kDegree, 0.0f, false);
    EXPECT_FLOAT_EQ(other.GetTargetYaw(), kDegree);
    EXPECT_TRUE(other.IsTurning());
    EXPECT_FLOAT_EQ(other.GetTurn().duration, 1.0f);
}

TEST_F(FacingFixture, TurnInterpolatesTheYawOnly)
{
    facing.SetCurrentRotation(0.25f, 0.0f, -0.25f);
    facing.SetTargetRotation(0.1f, 1.0f, 0.0f, false);
    facing.Update(0.5f);
    EXPECT_EQ(facing.GetCurrentRotation()[0], 0.0f);
    EXPECT_NEAR(facing.GetCurrentYaw(), 0.5f, 1e-5f);
    EXPECT_EQ(facing.GetCurrentRotation()[2], 0.0f);
    EXPECT_TRUE(facing.IsTurning());
    facing.Update(0.5f);
    EXPECT_NEAR(facing.GetCurrentYaw(), 1.0f, 1e-5f);
    EXPECT_FALSE(facing.IsTurning());
    facing.Update(0.5f);  // done: nothing moves
    EXPECT_NEAR(facing.GetCurrentYaw(), 1.0f, 1e-5f);
}

TEST_F(FacingFixture, TurnAcrossTheHalfTurnTakesTheShortWay)
{
    facing.SetCurrentRotation(0.0f, 3.0f, 0.0f);
    facing.SetTargetRotation(0.0f, -3.0f, 0.0f, false);
    facing.Update(0.5f);
    EXPECT_GT(std::fabs(facing.GetCurrentYaw()), 3.0f);  // through pi, not through 0
}

TEST_F(FacingFixture, ReasonsSelectTheHighestLevel)
{
    facing.SetTargetRotation(0.0f, 1.0f, 0.0f, false);
    facing.Update(0.1f);
    ASSERT_TRUE(facing.IsTurning());

    facing.SetReason(3, true);
    facing.SetReason(7, true);
    EXPECT_EQ(facing.GetActiveLevel(), 7u);
    EXPECT_FLOAT_EQ(facing.GetActiveDuration(), 0.7f);
    EXPECT_FLOAT_EQ(facing.GetTurn().duration, 0.7f);

    facing.Update(0.1f);
    const float yaw = facing.GetCurrentYaw();
    facing.SetReason(7, false);
    EXPECT_EQ(facing.GetActiveLevel(), 3u);
    EXPECT_FLOAT_EQ(facing.GetTurn().duration, 0.3f);
    EXPECT_EQ(facing.GetTurn().elapsed, 0.0f);  // restarted from where the turn stood
    facing.Update(0.15f);
    EXPECT_NEAR(facing.GetCurrentYaw(), yaw + (1.0f - yaw) * 0.5f, 1e-4f);

    facing.SetReason(3, false);
    facing.SetReason(0, true);
    EXPECT_EQ(facing.GetActiveLevel(), 0u);
    EXPECT_EQ(facing.GetReasonMask(), 1u);

    facing.SetReason(11, true);  // refused
    facing.SetReason(40, true);
    EXPECT_EQ(facing.GetReasonMask(), 1u);

    facing.SetCustomDuration(0.25f);
    facing.SetReason(10, true);
    EXPECT_EQ(facing.GetActiveLevel(), 10u);
    EXPECT_FLOAT_EQ(facing.GetActiveDuration(), 0.25f);
}

TEST_F(FacingFixture, SettingAReasonTwiceChangesNothing)
{
    facing.SetReason(3, true);
    facing.SetTargetRotation(0.0f, 1.0f, 0.0f, false);
    facing.Update(0.1f);
    facing.SetReason(3, true);
    EXPECT_FLOAT_EQ(facing.GetTurn().elapsed, 0.1f);
}

TEST_F(FacingFixture, ZeroDurationCompletesAtOnce)
{
    facing.SetReason(4, true);  // column 25: 0
    EXPECT_EQ(facing.GetActiveDuration(), 0.0f);
    facing.SetTargetRotation(0.0f, 1.0f, 0.0f, false);
    EXPECT_FALSE(facing.IsTurning());
    facing.Update(0.5f);
    EXPECT_EQ(facing.GetCurrentYaw(), 0.0f);  // not interpolated
    EXPECT_FLOAT_EQ(facing.GetTargetYaw(), 1.0f);
}

TEST_F(FacingFixture, TurnToTheCurrentYawIsCompleteAtOnce)
{
    facing.SetCurrentRotation(0.0f, 1.0f, 0.0f);
    facing.SetTargetRotation(0.0f, 1.0f, 0.0f, false);
    EXPECT_FALSE(facing.IsTurning());
    EXPECT_FLOAT_EQ(facing.GetTurn().elapsed, 1.0f);
}

TEST_F(FacingFixture, NonFiniteRotationBecomesZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const float bad : {nan, inf, -inf}) {
        facing.SetCurrentRotation(0.5f, 0.5f, 0.5f);
        facing.SetCurrentRotation(0.1f, bad, 0.2f);
        EXPECT_EQ(facing.GetCurrentRotation()[0], 0.0f);
        EXPECT_EQ(facing.GetCurrentRotation()[1], 0.0f);
        EXPECT_EQ(facing.GetCurrentRotation()[2], 0.0f);
    }
    facing.SetCurrentRotation(0.0f, 4.0f, -4.0f);
    EXPECT_NEAR(facing.GetCurrentYaw(), 4.0f - kTwoPi, 1e-6f);
    EXPECT_NEAR(facing.GetCurrentRotation()[2], kTwoPi - 4.0f, 1e-6f);
}

TEST_F(FacingFixture, RetargetRestartsTheTurn)
{
    facing.SetTargetRotation(0.0f, 1.0f, 0.0f, false);
    facing.Update(0.5f);
    facing.SetRotationAndRetarget(0.0f, -1.0f, 0.0f);
    EXPECT_EQ(facing.GetTurn().elapsed, 0.0f);
    EXPECT_EQ(facing.GetCurrentYaw(), -1.0f);
    facing.Update(1.0f);
    EXPECT_NEAR(facing.GetCurrentYaw(), 1.0f, 1e-5f);

    // No turn running and the target within a degree: nothing restarts.
    facing.SetRotationAndRetarget(0.0f, 1.0f + 0.5f * kDegree, 0.0f);
    EXPECT_FALSE(facing.IsTurning());
}

TEST_F(FacingFixture, SetRowRereadsTheDuration)
{
    facing.SetReason(3, true);
    facing.SetRow(FindTableRow(42, kOtherRow));
    EXPECT_FLOAT_EQ(facing.GetActiveDuration(), 0.6f);
    // Not turning: the turn is set to finished with the new duration.
    EXPECT_FLOAT_EQ(facing.GetTurn().duration, 0.6f);
    EXPECT_FLOAT_EQ(facing.GetTurn().elapsed, 0.6f);
    EXPECT_FALSE(facing.IsTurning());

    facing.SetTargetRotation(0.0f, 1.0f, 0.0f, false);
    facing.Update(0.1f);
    facing.SetRow(FindTableRow(42, kTurnRow));
    EXPECT_FLOAT_EQ(facing.GetTurn().duration, 0.3f);
    EXPECT_EQ(facing.GetTurn().elapsed, 0.0f);
}

}  // namespace
