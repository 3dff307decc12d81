#include "platform/core/Clock.h"

#include "host/clock/HostClock.h"
#include "platform/core/LocalDateTime.h"

#include <gtest/gtest.h>

namespace {

// A source the test sets by hand.
class FixedSource : public TimeSource {
public:
    FixedSource(int64_t counter, int64_t frequency) : counter(counter), frequency(frequency) {}
    int64_t ReadCounter() override { return counter; }
    int64_t GetFrequency() override { return frequency; }
    int64_t counter;
    int64_t frequency;
};

TEST(ClockTest, ConversionIsExactBelowKAndDoesNotOverflowAbove)
{
    constexpr int64_t K = 30744573456182;
    EXPECT_EQ(CounterToClockUnits(10'000'000, 10'000'000), 300000);
    EXPECT_EQ(CounterToClockUnits(1, 10'000'000), 0);
    EXPECT_EQ(CounterToClockUnits(34, 1000), 10200);
    EXPECT_EQ(CounterToClockUnits(K - 1, 10'000'000), (K - 1) / 100 * 3 + ((K - 1) % 100) * 3 / 100);
    // Exactly 2K counts at 10 MHz: no overflow, the two halves add up.
    const int64_t twoK = CounterToClockUnits(2 * K, 10'000'000);
    EXPECT_EQ(twoK, 2 * (9223372036854600000 / 10'000'000));
    EXPECT_GT(twoK, 0);
    EXPECT_EQ(CounterToClockUnits(100, 0), 0);
}

TEST(ClockTest, WithoutClockEveryReadingIsZero)
{
    StopClock();
    EXPECT_EQ(GetClockTime(), 0);
    ASSERT_EQ(StartClockWithSource(nullptr), kResultOk);
    EXPECT_EQ(GetClockTime(), 0);
    StopClock();
}

TEST(ClockTest, StartClockReadsTheHostCounter)
{
    host::InstallManualClock(20'000'000);  // two seconds after process start
    ASSERT_EQ(StartClock(), kResultOk);
    EXPECT_EQ(StartClock(), kResultOk);  // a second start keeps the clock
    EXPECT_EQ(GetClockTime(), 600000);
    host::AdvanceManualCounter(100);  // 10 microseconds = 3 units
    EXPECT_EQ(GetClockTime(), 600003);
    StopClock();
    host::RemoveManualClock();
}

TEST(ClockTest, MillisecondSourceReadsMultiplesOf300)
{
    host::InstallManualClock(12'345'678);
    ASSERT_EQ(StartClockWithSource(std::make_unique<MillisecondTimeSource>()), kResultOk);
    EXPECT_EQ(StartClockWithSource(nullptr), ResultCode(0x96020000));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(GetClockTime() % 300, 0);
        host::AdvanceManualCounter(7'777);
    }
    StopClock();
    host::RemoveManualClock();
}

TEST(ClockTest, FixedSourceFrequency)
{
    ASSERT_EQ(StartClockWithSource(std::make_unique<FixedSource>(3'000'000, 1'000'000)), kResultOk);
    EXPECT_EQ(GetClockTime(), 900000);
    StopClock();
}

TEST(LocalDateTimeTest, FillsCalendarFieldsAndZeroTimeStaysEmpty)
{
    LocalDateTime now;
    LocalDateTime::Now(&now);
    EXPECT_GT(now.secondsSince1970, 0);
    EXPECT_GE(now.yearsSince1900, 120);

    LocalDateTime zero;
    zero.hour = 5;
    LocalDateTime::FromSeconds(&zero, 0);
    EXPECT_EQ(zero.hour, 0);
    EXPECT_EQ(zero.yearsSince1900, 0);
}

}  // namespace
