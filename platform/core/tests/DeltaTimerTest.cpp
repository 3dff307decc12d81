#include "platform/core/DeltaTimer.h"

#include "host/clock/HostClock.h"
#include "platform/core/Clock.h"

#include <gtest/gtest.h>

namespace {

// Drives the clock by hand: 10 MHz counter units, 100 / 3 per clock unit.
class DeltaTimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::InstallManualClock(30'000'000);
        ASSERT_EQ(StartClock(), kResultOk);
    }
    void TearDown() override
    {
        StopClock();
        host::RemoveManualClock();
    }
    // Moves the clock by exactly `units` clock units (the counter is rounded up so that the
    // conversion back, which truncates, lands on the intended reading).
    void AdvanceUnits(int64_t units)
    {
        m_units += units;
        host::SetManualCounter((m_units * 100 + 2) / 3);
    }
    int64_t m_units = 900000;
};

TEST_F(DeltaTimerTest, StartYieldsZeroDelta)
{
    DeltaTimer timer;
    timer.Start();
    EXPECT_EQ(timer.delta, 0);
    EXPECT_EQ(timer.rawDelta, 0);
    EXPECT_EQ(timer.limit, 20000);
    EXPECT_EQ(timer.lastStamp, 900000);
}

TEST_F(DeltaTimerTest, StallIsClampedToLimit)
{
    DeltaTimer timer;
    timer.Start();
    AdvanceUnits(600000);  // two seconds
    timer.Update();
    EXPECT_EQ(timer.rawDelta, 600000);
    EXPECT_EQ(timer.delta, 20000);
    EXPECT_DOUBLE_EQ(timer.DeltaSeconds(), 1.0 / 15.0);
    AdvanceUnits(20000);  // exactly the limit counts as the limit
    timer.Update();
    EXPECT_EQ(timer.delta, 20000);
    AdvanceUnits(5000);
    timer.timeScale = 0.5;
    timer.Update();
    EXPECT_EQ(timer.delta, 5000);
    EXPECT_DOUBLE_EQ(timer.DeltaSeconds(), 5000 * 0.5 / 300000);
}

TEST_F(DeltaTimerTest, BackwardsClockGivesZeroAndNextUpdateMeasuresFromSmallerReading)
{
    DeltaTimer timer;
    timer.Start();
    m_units = 450000;  // earlier than 900000
    AdvanceUnits(0);
    timer.Update();
    EXPECT_EQ(timer.rawDelta, 0);
    EXPECT_EQ(timer.delta, 0);
    EXPECT_EQ(timer.lastStamp, 450000);
    AdvanceUnits(3000);
    timer.Update();
    EXPECT_EQ(timer.delta, 3000);
}

TEST_F(DeltaTimerTest, ClockReadingZeroGivesZero)
{
    DeltaTimer timer;
    timer.Start();
    host::SetManualCounter(0);
    timer.Update();
    EXPECT_EQ(timer.delta, 0);
    EXPECT_EQ(timer.lastStamp, 0);
}

}  // namespace
