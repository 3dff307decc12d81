#include "physics/secondary/SecondaryMotionDefaults.h"

#include "platform/memory/AllocationCalls.h"
#include "platform/memory/BlockAllocator.h"
#include "platform/memory/MallocAllocator.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SecondaryMotionDefaultsTest, ConstantsAndEmptyArrays)
{
    EXPECT_EQ(kSecondaryMotionGravity.y, -9.81f);
    EXPECT_EQ(kSecondaryMotionGravity.x, 0.0f);
    EXPECT_EQ(kSecondaryMotionGravity.w, 0.0f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(kSecondaryMotionIdentity.rows[r][c], r == c ? 1.0f : 0.0f);
            EXPECT_EQ(kSecondaryMotionZero.rows[r][c], 0.0f);
        }
    for (const SecondaryMotionArray& array : g_secondaryMotionArrays) {
        EXPECT_EQ(array.storage, nullptr);
        EXPECT_EQ(array.count, 0u);
    }
}

TEST(SecondaryMotionDefaultsTest, ArrayGivesItsStorageBackToItsAllocator)
{
    MallocAllocator backing;
    ASSERT_EQ(backing.Initialize(nullptr, 0, nullptr, nullptr), kResultOk);
    alignas(64) static uint8_t memory[4 * 64];
    BlockAllocator blocks;
    ASSERT_EQ(blocks.Initialize(nullptr, kLockOwned, nullptr, &backing), kResultOk);
    ASSERT_EQ(blocks.Configure(sizeof(memory), 64, memory, 0), kResultOk);
    {
        SecondaryMotionArray array;
        array.storage = AllocateMemory(64, &blocks);
        ASSERT_NE(array.storage, nullptr);
        array.count = 3;
        array.storageSize = 64;
        array.allocator = &blocks;
        EXPECT_EQ(blocks.GetBlocksInUse(), 1u);
        array.Free();
        EXPECT_EQ(blocks.GetBlocksInUse(), 0u);
        EXPECT_EQ(array.storage, nullptr);
        EXPECT_EQ(array.count, 0u);
        EXPECT_EQ(array.storageSize, 0u);
        array.storage = AllocateMemory(64, &blocks);
        array.storageSize = 64;
        array.allocator = &blocks;
    }  // the destructor frees what is left
    EXPECT_EQ(blocks.GetBlocksInUse(), 0u);
    blocks.Terminate();
}
