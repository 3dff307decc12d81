#include "platform/jobs/WakeEventSet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(WakeEventSetTest, ASetBeforeTheWaitIsKeptAndSetsDoNotPileUp) {
    WakeEventSet events;
    ASSERT_TRUE(events.Create(2));
    EXPECT_EQ(events.Count(), 2u);
    events.Set(1);
    events.Set(1);
    events.Wait(1);  // returns at once: the flag was set before

    // The two sets above were one wake-up: a sleeper waits again until the next set.
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        events.Wait(1);
        woke.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(woke.load()) << "a set flag is cleared by the wait that takes it";
    events.Set(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(woke.load()) << "each worker has a flag of its own";
    events.Set(1);
    sleeper.join();
    EXPECT_TRUE(woke.load());
    events.Wait(0);  // the set on flag 0 is still there
}

TEST(WakeEventSetTest, ManyWakeUpsReachTheSleeper) {
    WakeEventSet events;
    ASSERT_TRUE(events.Create(1));
    constexpr int kRounds = 2000;
    std::atomic<int> turn{0};
    std::thread sleeper([&] {
        for (int i = 0; i < kRounds; ++i) {
            events.Wait(0);
            turn.store(i + 1, std::memory_order_release);
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        events.Set(0);
        while (turn.load(std::memory_order_acquire) != i + 1) {
            std::this_thread::yield();
        }
    }
    sleeper.join();
    EXPECT_EQ(turn.load(), kRounds);
}

}  // namespace
