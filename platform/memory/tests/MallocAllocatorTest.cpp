#include "platform/memory/MallocAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

class MallocAllocatorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_alloc.Initialize(nullptr, 0, nullptr, nullptr), kResultOk); }
    void TearDown() override { m_alloc.Terminate(); }
    MallocAllocator m_alloc;
};

TEST_F(MallocAllocatorTest, TotalsAndCacheIndexes)
{
    struct Case {
        uint64_t size, alignment, total;
        uint32_t cache;
    } cases[] = {
        {100, 8, 128, 4},  // 128 / 16 = 8, floor(log2) = 3, plus 1
        {1, 8, 32, 2},      {0, 8, 16, 1}, {16, 16, 32, 2}, {100, 64, 192, 4}, {4000, 8, 4016, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MallocAllocator::TotalSize(c.size, c.alignment), c.total) << c.size << "/" << c.alignment;
        EXPECT_EQ(MallocAllocator::CacheIndex(c.total), c.cache) << c.total;
    }
    EXPECT_EQ(MallocAllocator::CacheIndex(15), 0u);
    EXPECT_EQ(MallocAllocator::CacheIndex(uint64_t(1) << 32), MallocAllocator::kCacheCount);
}

TEST_F(MallocAllocatorTest, AlignedBlocksAndReuseFromCache)
{
    for (uint64_t alignment : {8u, 16u, 64u, 256u, 4096u}) {
        void* p = m_alloc.Allocate(100, alignment, nullptr);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
        std::memset(p, 0xAB, 100);
        m_alloc.Free(p, 100);
    }
    m_alloc.ReleaseCaches();
    void* first = m_alloc.Allocate(100, 8, nullptr);
    EXPECT_EQ(m_alloc.GetOutstandingBytes(), 128u);
    m_alloc.Free(first, 100);
    EXPECT_EQ(m_alloc.GetOutstandingBytes(), 0u);
    EXPECT_GE(m_alloc.GetCachedCount(4), 1u);
    void* again = m_alloc.Allocate(100, 8, nullptr);
    EXPECT_EQ(again, first) << "a freed block of the size is reused";
    m_alloc.Free(again, 100);
}

TEST_F(MallocAllocatorTest, CacheHoldsAtMost128BlocksPerSize)
{
    m_alloc.ReleaseCaches();
    std::vector<void*> blocks;
    for (int i = 0; i < 129; ++i)
        blocks.push_back(m_alloc.Allocate(100, 8, nullptr));
    for (void* p : blocks)
        m_alloc.Free(p, 100);
    EXPECT_EQ(m_alloc.GetCachedCount(4), 128u) << "the 129th block went back to the C heap";
    m_alloc.ReleaseCaches();
    EXPECT_EQ(m_alloc.GetCachedCount(4), 0u);
}
