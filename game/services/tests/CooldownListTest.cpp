#include "game/services/CooldownList.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

TEST(CooldownListTest, StartAndQueryById)
{
    CooldownList list;
    EXPECT_TRUE(list.IsReady(270)) << "an id that never started is ready";
    EXPECT_EQ(list.GetRemaining(270), 0.0f);

    list.Start(270, 2.0f, 7);
    EXPECT_FALSE(list.IsReady(270));
    EXPECT_FLOAT_EQ(list.GetRemaining(270), 2.0f);
    EXPECT_EQ(list.Find(270)->value, 7);
    EXPECT_TRUE(list.IsReady(311)) << "other ids are not affected";

    list.Advance(0.5f);
    EXPECT_FLOAT_EQ(list.GetRemaining(270), 1.5f);
    list.Advance(1.5f);
    EXPECT_TRUE(list.IsReady(270));
    EXPECT_EQ(list.RunningCount(), 0u) << "a finished cooldown goes back to the free list";
}

TEST(CooldownListTest, RestartReplacesInsteadOfAdding)
{
    CooldownList list;
    list.Start(326, 4.0f, 1);
    list.Advance(3.0f);
    list.Start(326, 10.0f, 2);
    EXPECT_EQ(list.RunningCount(), 1u);
    const CooldownList::Entry* entry = list.Find(326);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->elapsed, 0.0f);
    EXPECT_EQ(entry->duration, 10.0f);
    EXPECT_EQ(entry->value, 2);
}

TEST(CooldownListTest, NonPositiveAndNanDurationsAreIgnored)
{
    const float durations[] = {0.0f, -1.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(),
                               -std::numeric_limits<float>::infinity()};
    for (float duration : durations) {
        CooldownList list;
        list.Start(360, duration);
        EXPECT_EQ(list.RunningCount(), 0u) << duration;
        EXPECT_TRUE(list.IsReady(360)) << duration;
    }
    // A bad duration does not disturb a cooldown that runs already.
    CooldownList list;
    list.Start(360, 3.0f);
    list.Start(360, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(list.GetRemaining(360), 3.0f);
}

TEST(CooldownListTest, ThirtyThirdStartIsDroppedAndTheOthersKeepRunning)
{
    CooldownList list;
    for (int32_t id = 1; id <= 32; ++id) {
        list.Start(id, 5.0f);
    }
    ASSERT_EQ(list.RunningCount(), 32u);
    EXPECT_EQ(list.AllocateEntry(), nullptr);
    list.Start(33, 5.0f);
    EXPECT_EQ(list.RunningCount(), 32u);
    EXPECT_TRUE(list.IsReady(33));
    for (int32_t id = 1; id <= 32; ++id) {
        EXPECT_FALSE(list.IsReady(id)) << id;
    }
    // A restart of a running id still works while the pool is full.
    list.Start(5, 9.0f);
    EXPECT_FLOAT_EQ(list.GetRemaining(5), 9.0f);
    // Once one is cancelled, the freed entry serves the next start.
    list.Cancel(17);
    list.Start(33, 1.0f);
    EXPECT_FALSE(list.IsReady(33));
}

TEST(CooldownListTest, DisabledIgnoresStartsAndAnswersReady)
{
    CooldownList list;
    list.Start(1, 5.0f);
    list.SetFlags(CooldownList::kDisabled);
    list.Start(2, 5.0f);
    EXPECT_EQ(list.RunningCount(), 1u);
    EXPECT_TRUE(list.IsReady(1)) << "ready while disabled even though it is still in the list";
    EXPECT_TRUE(list.IsReady(2));
    list.ClearFlags(CooldownList::kDisabled);
    EXPECT_FALSE(list.IsReady(1));
}

TEST(CooldownListTest, CancelAndClear)
{
    CooldownList list;
    list.Start(1, 5.0f);
    list.Start(2, 5.0f);
    list.Start(3, 5.0f);
    list.Cancel(2);
    list.Cancel(99);
    EXPECT_EQ(list.RunningCount(), 2u);
    EXPECT_TRUE(list.IsReady(2));
    list.Clear();
    EXPECT_EQ(list.RunningCount(), 0u);
    for (int32_t id = 100; id < 132; ++id) {
        list.Start(id, 1.0f);
    }
    EXPECT_EQ(list.RunningCount(), 32u) << "cleared entries are all reusable";
}

TEST(CooldownListTest, RunningListStaysInPoolOrder)
{
    CooldownList list;
    for (int32_t id = 1; id <= 32; ++id) {
        list.Start(id, 5.0f);
    }
    // Free two entries from the middle and the front, then reuse them: each must go back to its
    // own place in the running list, not to its end.
    list.Cancel(20);
    list.Cancel(1);
    list.Start(100, 5.0f);
    list.Start(101, 5.0f);
    const CooldownList::Entry* previous = nullptr;
    uint32_t count = 0;
    list.ForEachRunning([&](const CooldownList::Entry& entry) {
        if (previous != nullptr) {
            EXPECT_LT(previous, &entry) << "running list out of pool order at " << entry.id;
        }
        previous = &entry;
        ++count;
    });
    EXPECT_EQ(count, 32u);
    CooldownList::Entry* none = list.AllocateEntry();
    EXPECT_EQ(none, nullptr);
    list.Cancel(100);
    CooldownList::Entry* zeroed = list.AllocateEntry();
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(zeroed->id, 0);
    EXPECT_EQ(zeroed->duration, 0.0f);
    EXPECT_EQ(zeroed->value, 0);
}

TEST(CooldownListTest, RateFromModifiersAndPause)
{
    struct Case {
        int32_t percents[3];
        bool active[3];
        int32_t rate;
    };
    const Case cases[] = {
        {{150, 50, 0}, {true, true, false}, 100},
        {{150, 50, 0}, {true, false, false}, 150},
        {{200, 200, 10}, {true, true, true}, 210},
        {{0, 0, 0}, {false, false, false}, 100},
    };
    for (const Case& c : cases) {
        CooldownList list;
        for (uint32_t i = 0; i < 3; ++i) {
            list.SetModifier(i, c.percents[i], c.active[i]);
        }
        EXPECT_EQ(list.GetRate(), c.rate);
        list.Start(9, 100.0f);
        list.Advance(10.0f);
        EXPECT_FLOAT_EQ(list.GetRemaining(9), 100.0f - 10.0f * c.rate / 100.0f);
    }

    CooldownList list;
    list.Start(9, 1.0f);
    list.SetFlags(CooldownList::kPaused);
    list.Advance(5.0f);
    EXPECT_FLOAT_EQ(list.GetRemaining(9), 1.0f);
}

}  // namespace
