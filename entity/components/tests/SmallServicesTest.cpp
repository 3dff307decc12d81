// The small services compiled with the components: request comparison, the sweep record, the
// free-byte statistics of the component pools and of a fresh heap allocator.
#include <gtest/gtest.h>

#include <limits>

#include "entity/components/AiCombatRequest.h"
#include "entity/core/EntityBlockPool.h"
#include "physics/SweepHitRecord.h"
#include "platform/memory/HeapAllocator.h"

namespace {

TEST(AiCombatRequestTest, OnlyTheComparedFieldsCount)
{
    AiCombatRequest a;
    a.values[2] = 5;
    a.position.local = {1, 2, 3};
    AiCombatRequest b = a;
    b.extra[1] = 99;
    b.trailing = 7;
    EXPECT_TRUE(AiCombatRequest::Equals(a, b)) << "the three values after the bytes and the trailing word do not count";
    b = a;
    b.position.local.x = a.position.local.x + 0.0f;
    a.position.local.x = 0.0f;
    b.position.local.x = 2.0e-7f;
    EXPECT_FALSE(AiCombatRequest::Equals(a, b));
    b.position.local.x = 1.0e-7f;
    EXPECT_TRUE(AiCombatRequest::Equals(a, b));
    b.position.local.x = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(AiCombatRequest::Equals(a, b)) << "not a number is a difference";
    b = a;
    b.tail[1] = 1;
    EXPECT_FALSE(AiCombatRequest::Equals(a, b));
    b = a;
    b.bytes[3] = 1;
    EXPECT_FALSE(AiCombatRequest::Equals(a, b));
}

TEST(SweepHitRecordTest, AnUnwrittenRecordGivesNoSectorAndTheDefaultPoint)
{
    SweepHitRecord record;
    WorldPosition out;
    out.local = {5, 5, 5};
    EXPECT_EQ(record.GetHitPosition(&out), &out);
    EXPECT_EQ(out.sector, nullptr);
    EXPECT_EQ(out.local.x, 0.0f);
    record.contactPoint = {1, 1, 1};
    record.sweepPosition = {2, 3, 4};
    record.GetHitPosition(&out);
    EXPECT_EQ(out.local.y, 3.0f) << "the sweep position, not the contact point";
}

TEST(FreeBytesTest, AFullPoolAnswersZeroWhileItsOverflowHasRoom)
{
    EntityBlockPool pool;
    ASSERT_TRUE(pool.Initialize(48, 4, 4));
    EXPECT_EQ(pool.GetFreeBytes(), 4u * 48u);
    void* blocks[5];
    for (void*& block : blocks) {
        block = pool.Allocate();
        ASSERT_NE(block, nullptr);
    }
    EXPECT_EQ(pool.GetFreeBytes(), 0u) << "the own region is full; the overflow region answers for itself";
    for (void* block : blocks) {
        pool.Free(block);
    }
    EXPECT_EQ(pool.GetFreeBytes(), 4u * 48u);
}

TEST(FreeBytesTest, AFreshHeapAllocatorAnswersZero)
{
    HeapAllocator heap;
    EXPECT_EQ(heap.GetFreeBytes(), 0u);
}

}  // namespace
