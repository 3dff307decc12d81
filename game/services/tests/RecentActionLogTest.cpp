#include "game/services/RecentActionLog.h"

#include <gtest/gtest.h>

namespace {

TEST(RecentActionLogTest, KeepsTheLastSixteenInOrder)
{
    RecentActionLog log;
    for (uint32_t id = 1; id <= 17; ++id) {
        log.Add(id);
    }
    ASSERT_EQ(log.Count(), 16u);
    for (uint64_t i = 0; i < 16; ++i) {
        EXPECT_EQ(log.At(i), i + 2) << "the first id was dropped, the rest moved to the front";
    }
    log.Add(100);
    EXPECT_EQ(log.At(0), 3u);
    EXPECT_EQ(log.At(15), 100u);
}

TEST(RecentActionLogTest, IdZeroNeverReachesTheList)
{
    RecentActionLog log;
    log.Add(0);
    EXPECT_EQ(log.Count(), 0u);
    for (uint32_t id = 1; id <= 16; ++id) {
        log.Add(id);
    }
    log.Add(0);
    EXPECT_EQ(log.Count(), 16u);
    EXPECT_EQ(log.At(0), 1u) << "a zero id does not push the oldest out";
}

}  // namespace
