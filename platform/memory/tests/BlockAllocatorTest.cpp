#include "platform/memory/BlockAllocator.h"

#include <vector>

#include "MemoryTestSupport.h"
#include "platform/memory/AllocationCalls.h"

namespace {

class BlockAllocatorTest : public AllocatorFixture {
protected:
    BlockAllocator* Make(uint64_t blocks, uint64_t blockSize, Allocator* pageSource, void* memory = nullptr,
                         uint64_t growth = 0)
    {
        auto* a = new BlockAllocator();
        EXPECT_EQ(a->Initialize(pageSource, kLockOwned, nullptr, &m_backing), kResultOk);
        EXPECT_EQ(a->Configure(blocks * blockSize, blockSize, memory, growth), kResultOk);
        return a;
    }
    static uint64_t IndexOf(BlockAllocator* a, void* p)
    {
        return (static_cast<uint8_t*>(p) - a->GetRegionBase()) / a->GetBlockSize();
    }
};

}  // namespace

TEST_F(BlockAllocatorTest, BitmapShapes)
{
    struct Case {
        uint32_t entries, depth, words;
        uint64_t bottomMask;
    } cases[] = {
        {1, 0, 1, 1},
        {64, 0, 1, ~0ull},
        {100, 1, 3, (1ull << 36) - 1},
        {4096, 1, 65, ~0ull},
        {4097, 2, 65 + 2 + 1, 1},
        {262144, 2, 4096 + 64 + 1, ~0ull},
    };
    for (const Case& c : cases) {
        BlockBitmap bitmap;
        ASSERT_TRUE(bitmap.Build(c.entries, &m_backing, nullptr));
        EXPECT_EQ(bitmap.GetDepth(), c.depth) << c.entries;
        EXPECT_EQ(bitmap.GetTotalWords(), c.words) << c.entries;
        EXPECT_EQ(bitmap.GetLastWordMask(c.depth), c.bottomMask) << c.entries;
        // Every block comes out once, lowest first, and then none.
        uint32_t index = 0;
        bool inOrder = true;
        for (uint32_t i = 0; i < c.entries; ++i)
            inOrder = inOrder && bitmap.TakeLowest(&index) && index == i;
        EXPECT_TRUE(inOrder) << c.entries;
        EXPECT_FALSE(bitmap.TakeLowest(&index)) << c.entries << ": never a block past the end";
        bitmap.MarkFree(c.entries - 1);
        EXPECT_TRUE(bitmap.TakeLowest(&index));
        EXPECT_EQ(index, c.entries - 1);
        bitmap.Release(&m_backing);
    }
}

TEST_F(BlockAllocatorTest, LowestFreeBlockFirst)
{
    std::vector<uint8_t> memory(100 * 32);
    BlockAllocator* a = Make(100, 32, nullptr, memory.data());
    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i)
        blocks.push_back(a->Allocate(32, 8, nullptr));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(IndexOf(a, blocks[i]), uint64_t(i));
    EXPECT_EQ(a->Allocate(32, 8, nullptr), nullptr) << "no page source: full means null";
    EXPECT_EQ(a->GetFreeBytes(), 0u);
    a->Free(blocks[5], 32);
    a->Free(blocks[70], 32);
    EXPECT_EQ(IndexOf(a, a->Allocate(32, 8, nullptr)), 5u);
    EXPECT_EQ(IndexOf(a, a->Allocate(32, 8, nullptr)), 70u);
    a->Release();  // supplied memory is never given back anywhere
}

TEST_F(BlockAllocatorTest, FreeBytesRemainderAndDoubleFree)
{
    std::vector<uint8_t> memory(8 * 296 + 100);
    auto* a = new BlockAllocator();
    ASSERT_EQ(a->Initialize(nullptr, kLockOwned, nullptr, &m_backing), kResultOk);
    ASSERT_EQ(a->Configure(memory.size(), 296, memory.data(), 0), kResultOk);
    EXPECT_EQ(a->GetBlockCount(), 8u) << "the remainder stays unused";
    EXPECT_EQ(a->GetRegionSize(), 8u * 296);
    void* p[3];
    for (void*& b : p)
        b = a->Allocate(296, 8, nullptr);
    EXPECT_EQ(a->GetFreeBytes(), 1480u);
    a->Free(p[1], 296);
    a->Free(p[1], 296);
    EXPECT_EQ(a->GetBlocksInUse(), 2u) << "a second free of one block is ignored";
    int local;
    a->Free(&local, 4);
    EXPECT_EQ(a->GetBlocksInUse(), 2u);
    a->Free(p[0], 296);
    a->Free(p[2], 296);
    EXPECT_TRUE(a->IsEmpty());
    a->Release();
}

TEST_F(BlockAllocatorTest, ExpansionsGrowAndVanishWhenEmpty)
{
    BlockAllocator* a = Make(64, 16, &m_backing);
    std::vector<void*> blocks;
    for (int i = 0; i < 64; ++i)
        blocks.push_back(a->Allocate(16, 8, nullptr));
    EXPECT_EQ(a->GetExpansionCount(), 0u);
    void* extra = a->Allocate(16, 8, nullptr);
    ASSERT_NE(extra, nullptr);
    EXPECT_FALSE(a->InOwnRegion(extra)) << "the 65th block comes from an expansion";
    EXPECT_EQ(a->GetExpansionCount(), 1u);
    EXPECT_TRUE(a->Owns(extra));
    a->Free(extra, 16);
    EXPECT_EQ(a->GetExpansionCount(), 0u) << "emptied by the free: destroyed at once";
    void* again = a->Allocate(16, 8, nullptr);
    EXPECT_EQ(a->GetExpansionCount(), 1u) << "the next allocation that does not fit makes a new one";
    a->Free(again, 16);
    for (void* p : blocks)
        a->Free(p, 16);
    a->Release();
}

TEST_F(BlockAllocatorTest, ExpansionSizesDoubleUpToTwelveTimes)
{
    // One-block regions make each expansion easy to count: expansion k holds 2^min(k,12) blocks.
    BlockAllocator* a = Make(1, 8, &m_backing);
    std::vector<void*> held{a->Allocate(8, 8, nullptr)};
    std::vector<uint64_t> sizes;
    for (int k = 1; k <= 14; ++k) {
        void* p = a->Allocate(8, 8, nullptr);
        ASSERT_NE(p, nullptr);
        held.push_back(p);
        // Fill the new expansion so the next allocation needs another one.
        Allocator* newest = nullptr;
        a->ForEachExpansion([&](Allocator* e) { newest = e; });
        sizes.push_back(newest->GetRegionSize());
        while (newest->GetFreeBytes())
            held.push_back(a->Allocate(8, 8, nullptr));
    }
    for (int k = 1; k <= 14; ++k)
        EXPECT_EQ(sizes[k - 1], 8u << (k < 12 ? k : 12)) << "expansion " << k;
    for (void* p : held)
        a->Free(p, 8);
    EXPECT_TRUE(a->IsEmpty());
    a->Release();
}

TEST_F(BlockAllocatorTest, FixedGrowthAndFreeThroughThePageSource)
{
    auto* a = new BlockAllocator();
    a->SetFlags(kAllocatorFixedGrowth);
    ASSERT_EQ(a->Initialize(&m_backing, kLockOwned, nullptr, &m_backing), kResultOk);
    ASSERT_EQ(a->Configure(2 * 64, 64, nullptr, 0), kResultOk);
    std::vector<void*> held;
    for (int i = 0; i < 6; ++i)
        held.push_back(a->Allocate(64, 8, nullptr));
    a->ForEachExpansion([](Allocator* e) { EXPECT_EQ(e->GetRegionSize(), 128u) << "fixed growth: no doubling"; });
    EXPECT_EQ(a->GetExpansionCount(), 2u);
    for (void* p : held)
        a->Free(p, 64);
    a->Release();
}

TEST(BlockSpanTest, BlockStartsWithoutADivision)
{
    alignas(64) static uint8_t region[4096];
    struct Case {
        uint64_t blockSize, usedBytes, offset;
        bool start;
    } cases[] = {{16, 4096, 0, true},      {16, 4096, 16, true},    {16, 4096, 8, false},   {16, 4096, 4080, true},
                 {16, 4080, 4080, false},  {48, 480, 48, true},     {48, 480, 432, true},   {48, 480, 480, false},
                 {48, 480, 47, false},     {48, 480, 49, false},    {528, 1056, 528, true}, {528, 1056, 512, false},
                 {1, 100, 99, true},       {1, 100, 100, false}};
    for (const Case& c : cases) {
        BlockSpan span;
        span.Set(region, c.usedBytes, c.blockSize);
        EXPECT_EQ(span.IsBlockStart(region + c.offset), c.start) << c.blockSize << " @ " << c.offset;
    }
    BlockSpan below;
    below.Set(region + 64, 1024, 16);
    EXPECT_FALSE(below.IsBlockStart(region)) << "an address below the region";
    EXPECT_FALSE(kEmptyBlockSpan.IsBlockStart(region));
    EXPECT_FALSE(kEmptyBlockSpan.IsBlockStart(nullptr));
}
