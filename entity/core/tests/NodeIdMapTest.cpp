#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "entity/core/NodeIdMap.h"

namespace {

ModelSetNode* NodeOf(uintptr_t n) { return reinterpret_cast<ModelSetNode*>(n * 16); }

TEST(NodeIdMapTest, TheHashIsFnv1aOverTheFourBytesOfTheId)
{
    // FNV-1a 64 of the bytes 01 00 00 00, computed by hand from the offset basis and the prime.
    uint64_t expected = 0xcbf29ce484222325ull;
    for (uint8_t byte : {uint8_t(1), uint8_t(0), uint8_t(0), uint8_t(0)}) {
        expected = (expected ^ byte) * 0x100000001b3ull;
    }
    EXPECT_EQ(NodeIdMap::Hash(1), expected);
    EXPECT_NE(NodeIdMap::Hash(1), NodeIdMap::Hash(256));
}

TEST(NodeIdMapTest, ReservingSizesBucketsAndEntriesAndInsertsFindEveryId)
{
    NodeIdMap map;
    EXPECT_EQ(map.BucketCount(), NodeIdMap::kInitialBuckets);
    ASSERT_TRUE(map.Reserve(2001));
    EXPECT_EQ(map.BucketCount(), 4096u) << "a power of two, load at most one half";
    EXPECT_EQ(map.Capacity(), 2001u);
    for (int32_t id = -1000; id <= 1000; ++id) {
        ASSERT_TRUE(map.Insert(id * 7, NodeOf(uintptr_t(id + 1001))));
    }
    EXPECT_EQ(map.Size(), 2001u);
    EXPECT_EQ(map.Capacity(), 2001u) << "no growth within the reserved block";
    for (int32_t id = -1000; id <= 1000; ++id) {
        EXPECT_EQ(map.Find(id * 7), NodeOf(uintptr_t(id + 1001)));
    }
    EXPECT_EQ(map.Find(3), nullptr);
    uint32_t walked = 0;
    map.ForEach([&](int32_t, ModelSetNode*) { ++walked; });
    EXPECT_EQ(walked, 2001u);
}

TEST(NodeIdMapTest, InsertsPastTheBlockGrowItAndAnIdHeldAgainTakesTheNewNode)
{
    NodeIdMap map;
    for (int32_t id = 0; id < 100; ++id) {
        ASSERT_TRUE(map.Insert(id, NodeOf(uintptr_t(id + 1))));
    }
    EXPECT_GE(map.BucketCount(), 100u);
    ASSERT_TRUE(map.Insert(42, NodeOf(999)));
    EXPECT_EQ(map.Size(), 100u);
    EXPECT_EQ(map.Find(42), NodeOf(999));
    EXPECT_EQ(map.Find(99), NodeOf(100));
    map.Clear();
    EXPECT_EQ(map.Size(), 0u);
    EXPECT_EQ(map.Find(42), nullptr);
    ASSERT_TRUE(map.Insert(42, NodeOf(5)));
    EXPECT_EQ(map.Find(42), NodeOf(5));
}

}  // namespace
