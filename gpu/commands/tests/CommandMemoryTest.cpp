#include "gpu/commands/CommandMemory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(CommandMemoryTest, TheMergedListGoesBetweenTheBlocksAndTheSortedCopies)
{
    std::vector<uint8_t> block(2 * 1024);
    CommandMemory memory;
    memory.Attach(block.data(), 1024);
    uint8_t* half = memory.CurrentHalf();
    EXPECT_EQ(half, block.data());
    EXPECT_EQ(memory.TakeBottom(256), half);
    EXPECT_EQ(memory.TakeTop(128), half + 1024 - 128);
    uint8_t* merged = memory.PlaceMergedList(8);
    EXPECT_EQ(merged, half + 256);
    EXPECT_LE(merged + 8 * 16, half + 1024 - 128);
    EXPECT_FALSE(memory.Overflowed());

    memory.BeginFrame();
    EXPECT_EQ(memory.CurrentHalf(), block.data() + 1024);
    EXPECT_EQ(memory.TakeBottom(16), block.data() + 1024);
}

TEST(CommandMemoryTest, WithoutRoomForTheMergedListTheFrameOverflows)
{
    std::vector<uint8_t> block(2 * 1024);
    CommandMemory memory;
    memory.Attach(block.data(), 1024);
    ASSERT_NE(memory.TakeBottom(512), nullptr);
    ASSERT_NE(memory.TakeTop(384), nullptr);
    // 128 bytes are left: 9 entries need 144.
    EXPECT_EQ(memory.PlaceMergedList(9), nullptr);
    EXPECT_TRUE(memory.Overflowed());
    EXPECT_EQ(memory.PlaceMergedList(0x20000000), nullptr);
    memory.BeginFrame();
    EXPECT_FALSE(memory.Overflowed());
    EXPECT_NE(memory.PlaceMergedList(64), nullptr);
}

TEST(CommandMemoryTest, ARefusedRequestLeavesItsRoomToOthers)
{
    std::vector<uint8_t> block(2 * 1024);
    CommandMemory memory;
    memory.Attach(block.data(), 1024);
    ASSERT_NE(memory.TakeBottom(512), nullptr);
    EXPECT_EQ(memory.TakeTop(768), nullptr);
    EXPECT_EQ(memory.TakeBottom(768), nullptr);
    // Neither refusal kept its bytes: 512 are still free at either end.
    EXPECT_EQ(memory.TakeTop(256), block.data() + 1024 - 256);
    EXPECT_EQ(memory.TakeBottom(256), block.data() + 512);
    EXPECT_TRUE(memory.Overflowed());
}

}  // namespace
