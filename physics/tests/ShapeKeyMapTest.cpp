#include "physics/PositionQuantizer.h"
#include "physics/ShapeKeyMap.h"

#include "PhysicsTestModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(PositionQuantizer, MortonKeysSpreadBitsAndWrap)
{
    EXPECT_EQ(SpreadBits21(0x1FFFFF), 0x1249249249249249ull);
    EXPECT_EQ(SpreadBits21(0b101), 0b1000001ull);
    EXPECT_EQ(SpreadBits21(1ull << 21), 0u);

    PositionQuantizer q;
    const float minimum[4] = {-1024, -512, -1024, 0};
    const float extent[4] = {2048, 1024, 2048, 0};
    q.SetUp(minimum, extent);
    EXPECT_EQ(q.reciprocal[3], 1.0);
    EXPECT_EQ(q.MortonKey(minimum), 0u);
    const float nearMax[3] = {1023.999f, 511.999f, 1023.999f};
    const uint64_t top = (1ull << 63) - 1;
    EXPECT_GT(q.MortonKey(nearMax), top - (top >> 10));
    EXPECT_LE(q.MortonKey(nearMax), top);
    // One cell along x is bit 0, along y bit 1, along z bit 2.
    const float cell = 2048.0f / 2097151.5f;
    const float x1[3] = {-1024 + cell * 1.5f, -512, -1024};
    EXPECT_EQ(q.MortonKey(x1), 1u);
    const float notANumber[3] = {NAN, -512, -1024};
    EXPECT_EQ(q.MortonKey(notANumber), 0u);
}

TEST(PositionQuantizer, WangHashOfKnownKeys)
{
    // Computed step by step from the published 64-to-32-bit mix.
    uint64_t m = 0x123456789ABCDEFull;
    m = ~m + (m << 18);
    m ^= m >> 31;
    m *= 21;
    m ^= m >> 11;
    m *= 65;
    EXPECT_EQ(HashKey64To32(0x123456789ABCDEFull), static_cast<uint32_t>(m ^ (m >> 22)));
    EXPECT_NE(HashKey64To32(1), HashKey64To32(2));
}

ShapeCacheKey SphereKey(float radius, uint64_t userData = 5)
{
    ShapeCacheKey k;
    k.userData = userData;
    k.values[3] = radius;
    k.hashPoint[0] = k.hashPoint[1] = k.hashPoint[2] = radius;
    return k;
}

TEST(ShapeKeyMap, KeysCompareWithinTheToleranceAndByUserData)
{
    EXPECT_TRUE(SphereKey(1.0f).Equals(SphereKey(1.000005f)));
    EXPECT_FALSE(SphereKey(1.0f).Equals(SphereKey(1.00002f)));
    EXPECT_FALSE(SphereKey(1.0f, 5).Equals(SphereKey(1.0f, 5 | 1ull << 32)));
}

TEST(ShapeKeyMap, ChainsGrowAtTheHeadAndGiveEmptyNodesBack)
{
    PhysicsTestModule module;
    PositionQuantizer q;
    ShapeKeyMap map;
    ASSERT_TRUE(map.Init(module.Heap(), 1));
    EXPECT_FALSE(map.Init(module.Heap(), 8));  // already built
    EXPECT_EQ(map.BucketCount(), 1u);
    std::vector<ShapeCacheKey> keys;
    for (int i = 0; i < 8; ++i)
        keys.push_back(SphereKey(1.0f + 0.5f * i));
    int values[8];
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(map.Insert(&keys[i], &values[i], q));
    EXPECT_EQ(map.ChainLength(keys[0], q), 1u);
    ASSERT_TRUE(map.Insert(&keys[7], &values[7], q));
    EXPECT_EQ(map.ChainLength(keys[0], q), 2u);
    EXPECT_EQ(map.NodesInUse(), 2u);
    EXPECT_FALSE(map.Insert(&keys[7], &values[7], q));  // present
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(map.Find(keys[i], q), &values[i]);
    // The eighth sits alone in the new head node: removing it frees that node.
    EXPECT_EQ(map.Remove(keys[7], q), &values[7]);
    EXPECT_EQ(map.ChainLength(keys[0], q), 1u);
    EXPECT_EQ(map.NodesInUse(), 1u);
    EXPECT_EQ(map.Remove(keys[7], q), nullptr);
    EXPECT_EQ(map.Count(), 7u);
    map.Destroy();
    EXPECT_FALSE(map.IsStarted());
    EXPECT_EQ(map.Find(keys[0], q), nullptr);
}

TEST(ShapeKeyMap, SphereKeysLandInTheirTabledBuckets)
{
    // Worked out independently of this code from the quantiser, the 64-to-32-bit hash and the
    // multiplicative bucket step, for the sphere table's box and 1024 buckets.
    struct Case {
        float radius;
        uint64_t morton;
        uint32_t hash;
        uint32_t bucket;
    } cases[] = {
        {1.0f, 0x7000007fffffffffull, 0xb82a7dc1u, 908},
        {0.5f, 0x7000000fffffffffull, 0xd3e630c0u, 122},
        {2.0f, 0x700003ffffffffffull, 0xb2a2421eu, 439},
    };
    PhysicsTestModule module;
    PositionQuantizer q;
    const float minimum[4] = {-128, -128, -128, 0};
    const float extent[4] = {256, 256, 256, 0};
    q.SetUp(minimum, extent);
    ShapeKeyMap map;
    ASSERT_TRUE(map.Init(module.Heap(), 1024));
    for (const Case& c : cases) {
        const ShapeCacheKey key = SphereKey(c.radius);
        EXPECT_EQ(q.MortonKey(key.hashPoint), c.morton) << c.radius;
        EXPECT_EQ(HashKey64To32(c.morton), c.hash) << c.radius;
        EXPECT_EQ(map.BucketOf(key, q), c.bucket) << c.radius;
    }
}

TEST(ShapeKeyMap, BucketCountsRoundUpToPowersOfTwo)
{
    PhysicsTestModule module;
    ShapeKeyMap map;
    EXPECT_FALSE(map.Init(module.Heap(), 0));
    ASSERT_TRUE(map.Init(module.Heap(), 1000));
    EXPECT_EQ(map.BucketCount(), 1024u);
    PositionQuantizer q;
    for (int i = 0; i < 100; ++i)
        EXPECT_LT(map.BucketOf(SphereKey(0.01f * i), q), 1024u);
}

}  // namespace
