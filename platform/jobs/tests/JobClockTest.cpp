#include "platform/jobs/JobClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "host/clock/HostClock.h"

namespace {

TEST(JobClockTest, RunsAtTheHostCounterRate) {
    CalibrateJobClock();
    const int64_t jobStart = ReadJobClock();
    const int64_t hostStart = host::ReadCounter();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const int64_t jobElapsed = ReadJobClock() - jobStart;
    const int64_t hostElapsed = host::ReadCounter() - hostStart;
    ASSERT_GT(hostElapsed, 0);
    EXPECT_NEAR(static_cast<double>(jobElapsed), static_cast<double>(hostElapsed), hostElapsed * 0.05);
}

TEST(JobClockTest, FollowsAnInstalledTestClock) {
    CalibrateJobClock();
    host::InstallManualClock(1000);
    EXPECT_EQ(ReadJobClock(), 1000);
    host::AdvanceManualCounter(250);
    EXPECT_EQ(ReadJobClock(), 1250);
    host::RemoveManualClock();
}

}  // namespace
