#include "host/clock/HostClock.h"

#include <gtest/gtest.h>

namespace {

TEST(HostClockTest, ConvertsMonotonicReadingsToTenMegahertz)
{
    struct Case {
        int64_t startS, startNs, s, ns, expected;
    } cases[] = {
        {100, 0, 100, 0, 0},
        {100, 0, 101, 0, 10'000'000},
        {100, 999'999'900, 101, 0, 1},            // a borrow across the second boundary
        {100, 500, 100, 699, 1},                  // partial 100 ns units truncate
        {5, 0, 5 + 86400, 250'000'000, 864'002'500'000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::CounterUnitsBetween(c.startS, c.startNs, c.s, c.ns), c.expected);
}

TEST(HostClockTest, CounterStartsNearZeroAndRises)
{
    const int64_t a = host::ReadCounter();
    const int64_t b = host::ReadCounter();
    EXPECT_GE(a, 0);
    EXPECT_GE(b, a);
    EXPECT_EQ(host::GetCounterFrequency(), 10'000'000);
}

TEST(HostClockTest, ManualClockDrivesCounterAndMilliseconds)
{
    host::InstallManualClock(1'230'000);
    EXPECT_TRUE(host::IsManualClockInstalled());
    EXPECT_EQ(host::ReadCounter(), 1'230'000);
    EXPECT_EQ(host::ReadMillisecondTimer(), 123u);
    host::AdvanceManualCounter(20'000);
    EXPECT_EQ(host::ReadCounter(), 1'250'000);
    host::SetManualCounter(7);
    EXPECT_EQ(host::ReadCounter(), 7);
    host::RemoveManualClock();
    EXPECT_FALSE(host::IsManualClockInstalled());
}

TEST(HostClockTest, LocalCalendarOfKnownTime)
{
    host::CalendarTime calendar{};
    // Midday keeps the date the same in every time zone within +-11 hours.
    ASSERT_TRUE(host::ToLocalCalendar(1'700'000'000 - (1'700'000'000 % 86400) + 43200, &calendar));
    EXPECT_EQ(calendar.yearsSince1900, 123);
    EXPECT_EQ(calendar.month, 10);
    EXPECT_EQ(calendar.dayOfMonth, 14);
    EXPECT_FALSE(host::ToLocalCalendar(0, nullptr));
    EXPECT_GT(host::ReadWallClockSeconds(), 1'600'000'000);
}

}  // namespace
