#include "render/environment/FrameMemory.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

TEST(FrameMemoryTest, TheBlockIsResizedOnlyWhenTheNeedGrowsOrHalves)
{
    FrameMemory memory;
    struct Case {
        uint64_t hint;
        uint64_t capacity;
    };
    // From nothing to the minimum; a need above the maximum; 20 MiB after 48 MiB (below half: a
    // new block); 30 MiB after 20 MiB (more: a new block); 16 MiB after 30 (not below half: kept).
    const Case cases[] = {
        {0x100000, FrameMemory::kMinimumCapacity}, {0x7000000, FrameMemory::kMaximumCapacity},
        {20 * kMiB, 20 * kMiB},                   {30 * kMiB, 30 * kMiB},
        {16 * kMiB, 30 * kMiB},                   {30 * kMiB + 1, 30 * kMiB + 0x10000},
    };
    for (const Case& c : cases) {
        memory.SetSizeHint(c.hint);
        ASSERT_TRUE(memory.BeginFrame());
        EXPECT_EQ(memory.GetCapacity(), c.capacity) << c.hint;
        memory.Reset();
    }
    // 30 MiB after 48 MiB keeps the 48 MiB block.
    memory.SetSizeHint(0x3000000);
    ASSERT_TRUE(memory.BeginFrame());
    memory.Reset();
    memory.SetSizeHint(30 * kMiB);
    ASSERT_TRUE(memory.BeginFrame());
    EXPECT_EQ(memory.GetCapacity(), 0x3000000u);
}

TEST(FrameMemoryTest, OverflowBlocksServeBeyondTheBlockAndSetTheNextHint)
{
    FrameMemory memory;
    memory.SetSizeHint(0);
    ASSERT_TRUE(memory.BeginFrame());
    const uint64_t capacity = memory.GetCapacity();
    void* first = memory.Allocate(capacity - 4096);
    ASSERT_NE(first, nullptr);
    void* beyond = memory.Allocate(8192);
    ASSERT_NE(beyond, nullptr);
    EXPECT_EQ(memory.GetOverflowCount(), 1u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(beyond) % 8, 0u);
    memory.Reset();
    // Overflow bytes + the smaller of used and capacity + the reserve.
    EXPECT_EQ(memory.GetSizeHint(), 8192 + capacity + FrameMemory::kHintReserve);
    EXPECT_EQ(memory.GetOverflowCount(), 0u);
}

TEST(FrameMemoryTest, UsedListsGetCompactIndicesAndSizeTheNextFramesWorkArea)
{
    FrameMemory memory;
    memory.ClearListTable();
    for (uint32_t list : {0u, 5u, 31u, 40u})
        memory.MarkListUsed(list);
    memory.CompactListTable();
    EXPECT_EQ(memory.GetUsedListCount(), 3u);
    EXPECT_EQ(memory.GetCompactIndex(5), 1u);
    EXPECT_EQ(memory.GetCompactIndex(31), 2u);
    EXPECT_EQ(memory.GetCompactIndex(6), 0xFFu);
    ASSERT_TRUE(memory.BeginFrame());
    EXPECT_NE(memory.GetWorkArea(), nullptr);
    EXPECT_GE(memory.GetUsedBytes(), 3u * FrameMemory::kWorkAreaPerList);
}

}  // namespace
