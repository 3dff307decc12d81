#include "host/sync/Semaphore.h"

#include <gtest/gtest.h>

#include <thread>

using host::Semaphore;

TEST(SemaphoreTest, CountsAndRefusesPastMaximum)
{
    Semaphore s(1, 3);
    int32_t previous = -1;
    EXPECT_TRUE(s.Release(2, &previous));
    EXPECT_EQ(previous, 1);
    EXPECT_EQ(s.Count(), 3);
    EXPECT_FALSE(s.Release(1)) << "past the maximum";
    EXPECT_FALSE(s.Release(0));
    EXPECT_FALSE(s.Release(-1));
    EXPECT_EQ(s.Count(), 3);
    EXPECT_TRUE(s.Wait(0));
    EXPECT_TRUE(s.Wait(0));
    EXPECT_TRUE(s.Wait(0));
    EXPECT_FALSE(s.Wait(5));
}

TEST(SemaphoreTest, ReleaseWakesWaiter)
{
    Semaphore s(0, 1);
    bool got = false;
    std::thread waiter([&] { got = s.Wait(5000); });
    EXPECT_TRUE(s.Release());
    waiter.join();
    EXPECT_TRUE(got);
    EXPECT_EQ(s.Count(), 0);
}
