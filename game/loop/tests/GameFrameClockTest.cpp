#include "game/loop/GameFrameClock.h"

#include <gtest/gtest.h>

TEST(GameFrameClockTest, ElapsedMicrosecondsRoundsAndTreatsBadReadingsAsNothing)
{
    struct Case {
        int64_t start, now;
        uint64_t micros;
    } cases[] = {
        {1000, 1000, 0},      // no time
        {1000, 1003, 10},     // 3 units = 10 us
        {1000, 1001, 3},      // 3.33 us rounds down
        {1000, 1002, 7},      // 6.67 us rounds up
        {1000, 900, 0},       // clock went backwards
        {1000, 0, 0},         // no clock
        {1000, -5, 0},
        {0, 300000, 1000000}, // one second
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ElapsedMicroseconds(c.start, c.now), c.micros) << c.start << " -> " << c.now;
    }
}

TEST(GameFrameClockTest, FrameAndStepBudgetsEndAtSixThousandMicroseconds)
{
    GameFrameClock clock;
    clock.frameStart = 10000;
    clock.stepStart = 20000;
    // 1799 units = 5996.7 us, 1800 units = 6000 us.
    EXPECT_TRUE(clock.HasFrameBudgetAt(10000 + 1799));
    EXPECT_FALSE(clock.HasFrameBudgetAt(10000 + 1800));
    EXPECT_TRUE(clock.HasStepBudgetAt(20000 + 1799));
    EXPECT_FALSE(clock.HasStepBudgetAt(20000 + 1800));
    EXPECT_TRUE(clock.HasFrameBudgetAt(0));  // no clock: nothing spent
}

TEST(GameFrameClockTest, RequestedOverrideLastsThatManyApplications)
{
    GameFrameClock clock;
    clock.requested.Reset();
    clock.applied.Reset();
    clock.requested.SetHoldFlag(2);
    clock.requested.overrideCounter = 3;
    for (int frame = 0; frame < 3; ++frame) {
        clock.ApplyRequestedState();
        EXPECT_FALSE(clock.IsHeld(2)) << "frame " << frame;
    }
    clock.ApplyRequestedState();
    EXPECT_EQ(clock.applied.overrideCounter, 0);
    EXPECT_TRUE(clock.IsHeld(2));
}

TEST(GameFrameClockTest, RequestedChangesWaitForTheNextApplication)
{
    GameFrameClock clock;
    clock.requested.Reset();
    clock.applied.Reset();
    clock.requested.SetHoldFlag(9);
    clock.requested.channelFactors[0] = 0.25f;
    EXPECT_FALSE(clock.IsHeld(9));
    EXPECT_FLOAT_EQ(clock.applied.channelFactors[0], 1.0f);
    clock.ApplyRequestedState();
    EXPECT_TRUE(clock.IsHeld(9));
    EXPECT_FLOAT_EQ(clock.applied.channelFactors[0], 0.25f);
}

TEST(GameFrameClockTest, HoldFlagPastSixteenIsFatalUnlessOverridden)
{
    GameFrameClock clock;
    clock.requested.Reset();
    clock.applied.Reset();
    clock.applied.overrideCounter = 1;
    EXPECT_FALSE(clock.IsHeld(17));
    clock.applied.overrideCounter = 0;
    EXPECT_DEATH(clock.IsHeld(17), "hold flag 17");
    EXPECT_DEATH(clock.requested.SetHoldFlag(17), "hold flag 17");
}
