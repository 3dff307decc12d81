#include "gpu/OverflowUploadBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(OverflowUploadBlocksTest, RequestsShareABlockUntilItIsFull)
{
    OverflowUploadBlocks blocks;
    uint8_t* first = blocks.Allocate(1000);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 256, 0u);
    EXPECT_EQ(blocks.Allocate(24), first + 1000);
    EXPECT_EQ(blocks.CurrentBlockCount(), 1u);
    EXPECT_NE(blocks.Allocate(OverflowUploadBlocks::kUsableBytes), nullptr);
    EXPECT_EQ(blocks.CurrentBlockCount(), 2u);
    EXPECT_EQ(blocks.Allocate(OverflowUploadBlocks::kUsableBytes + 1), nullptr);
}

TEST(OverflowUploadBlocksTest, BlocksAreFreedTwoFramesLater)
{
    OverflowUploadBlocks blocks;
    ASSERT_NE(blocks.Allocate(16), nullptr);
    EXPECT_EQ(blocks.EndFrame(), 1u);  // frame 0's block is handed to translation
    EXPECT_EQ(blocks.LiveBlocks(), 1u);
    ASSERT_NE(blocks.Allocate(16), nullptr);
    ASSERT_NE(blocks.Allocate(OverflowUploadBlocks::kUsableBytes), nullptr);
    EXPECT_EQ(blocks.LiveBlocks(), 3u);
    EXPECT_EQ(blocks.EndFrame(), 2u);  // frame 0's block goes now
    EXPECT_EQ(blocks.LiveBlocks(), 2u);
    EXPECT_EQ(blocks.EndFrame(), 0u);  // then frame 1's two
    EXPECT_EQ(blocks.LiveBlocks(), 0u);
}

TEST(OverflowUploadBlocksTest, TheRequestForA256thBlockIsRefused)
{
    OverflowUploadBlocks blocks;
    for (uint32_t i = 0; i < OverflowUploadBlocks::kMaxBlocks; ++i)
        ASSERT_NE(blocks.Allocate(OverflowUploadBlocks::kUsableBytes), nullptr) << i;
    EXPECT_EQ(blocks.Allocate(OverflowUploadBlocks::kUsableBytes), nullptr);
    EXPECT_EQ(blocks.CurrentBlockCount(), 255u);
    EXPECT_EQ(blocks.EndFrame(), 255u);
    // The next frame starts again from none.
    EXPECT_NE(blocks.Allocate(16), nullptr);
}

}  // namespace
