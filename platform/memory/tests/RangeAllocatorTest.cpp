#include "platform/memory/RangeAllocator.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "MemoryTestSupport.h"
#include "platform/memory/AllocationCalls.h"

namespace {

// A plain range allocator over an aligned block of the C heap.
class RangeAllocatorTest : public AllocatorFixture {
protected:
    static constexpr uint64_t kRegion = 8ull << 20;
    void SetUp() override
    {
        AllocatorFixture::SetUp();
        m_memory = static_cast<uint8_t*>(std::aligned_alloc(1 << 20, kRegion));
        m_range = new RangeAllocator();
        ASSERT_EQ(m_range->Initialize(nullptr, kLockOwned, nullptr, &m_backing), kResultOk);
        ASSERT_EQ(m_range->Configure(64, kRegion, m_memory, nullptr, 1 << 20), kResultOk);
    }
    void TearDown() override
    {
        m_range->Release();
        std::free(m_memory);
        AllocatorFixture::TearDown();
    }
    uint64_t Offset(const void* p) const { return static_cast<const uint8_t*>(p) - m_memory; }
    uint8_t* m_memory = nullptr;
    RangeAllocator* m_range = nullptr;
};

}  // namespace

TEST_F(RangeAllocatorTest, AlignedSizesAndBins)
{
    struct SizeCase {
        uint64_t size, alignment, aligned;
    } sizes[] = {{1, 8, 64}, {32, 8, 64}, {33, 8, 96}, {24, 64, 128}, {4000, 16, 4032}};
    for (const SizeCase& c : sizes)
        EXPECT_EQ(RangeAllocator::AlignedSize(c.size, c.alignment), c.aligned) << c.size << "/" << c.alignment;
    struct BinCase {
        uint64_t size;
        int32_t bin;
    } bins[] = {{31, -1},      {32, 0},       {63, 0},       {64, 1},       {4096, 7},          {4097, 8},
                {16383, 13},   {16384, 14},   {32767, 17},   {32768, 18},   {131071, 23},       {131072, 24},
                {262143, 27},  {262144, 28},  {300 * 1024, 28}, {524287, 31}, {524288, -1}};
    for (const BinCase& c : bins)
        EXPECT_EQ(FreeRangeIndex::BinOf(c.size), c.bin) << c.size;
}

TEST_F(RangeAllocatorTest, OneByteTakesHeaderAndByteFromTheBottom)
{
    void* info = nullptr;
    void* p = m_range->Allocate(1, 8, &info);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Offset(p), 32u);
    auto* d = static_cast<RangeDescriptor*>(info);
    EXPECT_EQ(d->size, 33u) << "header and the byte";
    EXPECT_EQ(m_range->GetBlockInfo(p), d);
    EXPECT_EQ(m_range->GetFreeBytes(), kRegion - 33);
    EXPECT_EQ(m_range->GetFreeRangeCount(), 1u);
    EXPECT_EQ(m_range->GetIndex().Lowest()->address, reinterpret_cast<uint64_t>(m_memory) + 33);
    m_range->Free(p, 1);
    EXPECT_TRUE(m_range->IsEmpty());
    EXPECT_EQ(m_range->GetFreeRangeCount(), 1u);
}

TEST_F(RangeAllocatorTest, ThresholdDecidesTopOrBottom)
{
    void* big = m_range->Allocate(1 << 20, 8, nullptr);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(Offset(big) + (1 << 20), kRegion) << "at the top";
    void* below = m_range->Allocate((1 << 20) - 1, 8, nullptr);
    EXPECT_EQ(Offset(below), 32u) << "one byte less: the lowest fitting range";
    auto* d = static_cast<RangeDescriptor*>(m_range->GetBlockInfo(big));
    EXPECT_TRUE(d->flags & kRangeTopDown);
    m_range->Free(big, 0);
    m_range->Free(below, 0);
    EXPECT_EQ(m_range->GetFreeRangeCount(), 1u);
}

TEST_F(RangeAllocatorTest, AdjacentBlocksCoalesceInAnyOrder)
{
    const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& order : orders) {
        void* p[3];
        for (void*& b : p)
            b = m_range->Allocate(1000, 16, nullptr);
        void* fence = m_range->Allocate(1000, 16, nullptr);  // keeps the three apart from the rest
        for (int i : order)
            m_range->Free(p[i], 0);
        EXPECT_EQ(m_range->GetFreeRangeCount(), 2u) << order[0] << order[1] << order[2];
        EXPECT_EQ(m_range->GetIndex().Lowest()->address, reinterpret_cast<uint64_t>(m_memory));
        m_range->Free(fence, 0);
        EXPECT_EQ(m_range->GetFreeRangeCount(), 1u);
        EXPECT_EQ(m_range->GetFreeBytes(), kRegion);
    }
}

TEST_F(RangeAllocatorTest, AlignmentsAndAccounting)
{
    std::vector<void*> blocks;
    uint64_t requested = 0;
    for (uint64_t alignment : {8u, 16u, 64u, 256u, 4096u, 65536u}) {
        for (uint64_t size : {1u, 40u, 3000u, 70000u}) {
            void* p = m_range->Allocate(size, alignment, nullptr);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u) << size << "/" << alignment;
            std::memset(p, 0xCD, size);
            blocks.push_back(p);
            requested += size;
        }
    }
    EXPECT_EQ(m_range->GetRequestedBytes(), requested);
    EXPECT_EQ(m_range->GetUsedBytes() + m_range->GetFreeBytes(), kRegion);
    for (size_t i = 0; i < blocks.size(); i += 2)
        m_range->Free(blocks[i], 0);
    for (size_t i = 1; i < blocks.size(); i += 2)
        m_range->Free(blocks[i], 0);
    EXPECT_EQ(m_range->GetFreeBytes(), kRegion);
    EXPECT_EQ(m_range->GetFreeRangeCount(), 1u);
}

TEST_F(RangeAllocatorTest, RefusalsAndStrayFrees)
{
    EXPECT_EQ(m_range->Allocate(kRegion, 8, nullptr), nullptr) << "no page source: exhausted gives null";
    EXPECT_EQ(m_range->ResizeBlock(m_memory + 64, 10, 0, 0), kMemoryNotSupported) << "no commit tracker";
    void* p = m_range->Allocate(100, 8, nullptr);
    m_range->Free(p, 0);
    m_range->Free(p, 0);  // second free: its header no longer names a descriptor
    int local = 0;
    m_range->Free(&local, 0);
    EXPECT_EQ(m_range->GetFreeBytes(), kRegion);
    EXPECT_TRUE(m_range->IsEmpty());
}

TEST_F(RangeAllocatorTest, DescriptorPoolGrows)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 200; ++i) {
        void* p = m_range->Allocate(64, 8, nullptr);
        ASSERT_NE(p, nullptr) << i;
        blocks.push_back(p);
    }
    EXPECT_GT(m_range->GetDescriptorTotal(), 64u);
    for (void* p : blocks)
        m_range->Free(p, 0);
    EXPECT_EQ(m_range->GetFreeRangeCount(), 1u);
}

TEST_F(RangeAllocatorTest, ExpansionsFromAPageSource)
{
    auto* grows = new RangeAllocator();
    ASSERT_EQ(grows->Initialize(&m_backing, kLockOwned, nullptr, &m_backing), kResultOk);
    ASSERT_EQ(grows->Configure(64, 1 << 20, nullptr, nullptr, 0x4000), kResultOk);
    void* a = grows->Allocate(900 * 1024, 8, nullptr);
    void* b = grows->Allocate(900 * 1024, 8, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(grows->GetExpansionCount(), 1u);
    EXPECT_TRUE(grows->Owns(b));
    void* c = grows->Allocate(3 << 20, 8, nullptr);  // larger than the growth size
    ASSERT_NE(c, nullptr);
    grows->Free(b, 0);
    grows->Free(c, 0);
    EXPECT_EQ(grows->GetExpansionCount(), 0u);
    grows->Free(a, 0);
    grows->Release();
}
