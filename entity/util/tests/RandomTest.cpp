#include "entity/util/XorShift128.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(RandomTest, PublishedStepAndObjectSeed) {
    XorShift128 s = XorShift128::ObjectSeed();
    // One step by hand.
    const uint32_t t = 9970095u ^ (9970095u << 11);
    const uint32_t expected = 0x98D0u ^ (0x98D0u >> 19) ^ t ^ (t >> 8);
    EXPECT_EQ(NextRandomWord(s), expected);
    EXPECT_EQ(s.w0, 0x8801u);
    EXPECT_EQ(s.w2, 0x98D0u);
}

TEST(RandomTest, RangesOfTheDraws) {
    XorShift128 s = XorShift128::ObjectSeed();
    for (int i = 0; i < 10000; ++i) {
        const float u = RandomUnit(s);
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        const float b = RandomBetween(s, -2.0f, 3.0f);
        ASSERT_GE(b, -2.0f);
        ASSERT_LT(b, 3.0f);
        ASSERT_EQ(RandomIndex(s, 1), 0u);
        ASSERT_EQ(RandomIndex(s, 0), 0u);
        ASSERT_LT(RandomIndex(s, 7), 7u);
    }
    // With w0 = 0 the step returns w3 ^ (w3 >> 19): 0xFFFFE000 makes that all ones, the
    // largest word, which still gives a unit value below 1.
    XorShift128 top{0, 0, 0, 0xFFFFE000u};
    EXPECT_LT(RandomUnit(top), 1.0f);
    EXPECT_EQ(top.w3, 0xFFFFFFFFu);
}

TEST(RandomTest, SharedStateSurvivesConcurrentDraws) {
    XorShift128* shared = GetSharedRandomState();
    ASSERT_EQ(shared, GetSharedRandomState());
    // Run the same number of steps on a private copy: with every step whole, the shared state
    // ends where the copy does, whatever the interleaving.
    XorShift128 copy = *shared;
    constexpr int kThreads = 4;
    constexpr int kDraws = 20000;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([shared] {
            for (int n = 0; n < kDraws; ++n) {
                NextRandomWord(*shared);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int n = 0; n < kThreads * kDraws; ++n) {
        NextRandomWord(copy);
    }
    EXPECT_EQ(shared->w0, copy.w0);
    EXPECT_EQ(shared->w1, copy.w1);
    EXPECT_EQ(shared->w2, copy.w2);
    EXPECT_EQ(shared->w3, copy.w3);
}

}  // namespace
