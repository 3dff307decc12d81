#include "host/sync/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using host::Event;

TEST(EventTest, InitialStateAndTimeout)
{
    Event clear(true, false);
    EXPECT_FALSE(clear.IsSet());
    EXPECT_FALSE(clear.Wait(0));
    EXPECT_FALSE(clear.Wait(5));

    Event set(true, true);
    EXPECT_TRUE(set.Wait(0));
    EXPECT_TRUE(set.Wait(0)) << "a manual-reset event stays set after a wait";
    set.Reset();
    EXPECT_FALSE(set.Wait(0));
}

TEST(EventTest, AutoResetReleasesOneWaitAndClears)
{
    Event e(false, false);
    EXPECT_FALSE(e.IsManualReset());
    e.Set();
    e.Set();  // setting twice still releases only one wait
    EXPECT_TRUE(e.Wait(0));
    EXPECT_FALSE(e.Wait(0));
}

TEST(EventTest, ManualResetReleasesEveryWaiter)
{
    Event e(true, false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (e.Wait(5000))
                ++released;
        });
    e.Set();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 4);
}

TEST(EventTest, AutoResetWakesExactlyOneOfManyWaiters)
{
    Event e(false, false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (e.Wait(200))
                ++released;
        });
    e.Set();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 1);
}
