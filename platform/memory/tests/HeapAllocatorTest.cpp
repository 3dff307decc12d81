#include "platform/memory/HeapAllocator.h"

#include <cstring>
#include <thread>
#include <vector>

#include "MemoryTestSupport.h"
#include "platform/memory/AllocationCalls.h"

namespace {

class HeapAllocatorTest : public AllocatorFixture {
protected:
    // A plain heap of 16 MiB over the malloc allocator, granularity 16, limit 2048, unit 512.
    HeapAllocator* Make(uint64_t unit = 512, uint64_t granularity = 16, uint64_t limit = 2048)
    {
        auto* heap = new HeapAllocator();
        EXPECT_EQ(heap->Initialize(&m_backing, kLockOwned, nullptr, &m_backing), kResultOk);
        EXPECT_EQ(heap->Configure(256, 16ull << 20, unit, 64, granularity, limit), kResultOk);
        return heap;
    }
    ManualClock m_clock;
};

}  // namespace

TEST_F(HeapAllocatorTest, SizeClasses)
{
    HeapAllocator* heap = Make();
    struct Case {
        uint64_t size, alignment;
        int32_t cls;
    } cases[] = {{1, 8, 0},       {16, 8, 0},     {17, 8, 1},       {2048, 8, 127}, {2049, 8, -1},
                 {24, 64, 3},     {0, 8, 0},      {100, 1024, -1},  {100, 256, 15}};
    for (const Case& c : cases) {
        EXPECT_EQ(heap->ClassOf(c.size, c.alignment), c.cls) << c.size << "/" << c.alignment;
        void* p = heap->Allocate(c.size ? c.size : 1, c.alignment, nullptr);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.alignment, 0u) << c.size << "/" << c.alignment;
        const bool inClass = heap->GetSmallBlockArea().FindOwner(p) != nullptr;
        EXPECT_EQ(inClass, c.cls >= 0) << c.size;
        heap->Free(p, c.size);
    }
    heap->Release();
}

TEST_F(HeapAllocatorTest, ClassRegionSizes)
{
    HeapAllocator* heap = Make();
    EXPECT_EQ(heap->ClassRegionSize(16), 512u);
    EXPECT_EQ(heap->ClassRegionSize(512), 512u);
    EXPECT_EQ(heap->ClassRegionSize(1024), 1024u);
    EXPECT_EQ(heap->ClassRegionSize(528), 1536u) << "two blocks";
    void* p = heap->Allocate(528, 8, nullptr);
    BlockAllocator* cls = heap->GetClassAllocator(32);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->GetBlockCount(), 2u);
    heap->Free(p, 528);
    heap->Release();
}

TEST_F(HeapAllocatorTest, EmptyClassesWaitOneIdleSecond)
{
    HeapAllocator* heap = Make();
    void* p = heap->Allocate(40, 8, nullptr);
    BlockAllocator* cls = heap->GetClassAllocator(2);
    ASSERT_NE(cls, nullptr);
    heap->Free(p, 40);
    EXPECT_EQ(heap->GetEmptyClassCount(), 1u);
    m_clock.Advance(100000);
    void* q = heap->Allocate(40, 8, nullptr);
    EXPECT_EQ(heap->GetClassAllocator(2), cls) << "reused within the second";
    EXPECT_EQ(heap->GetEmptyClassCount(), 0u);
    heap->Free(q, 40);
    m_clock.Advance(299999);
    heap->Trim(false, false);
    EXPECT_EQ(heap->GetClassAllocator(2), cls) << "exactly one second is not yet idle";
    m_clock.Advance(1);
    heap->Trim(false, false);
    EXPECT_EQ(heap->GetClassAllocator(2), nullptr) << "released after more than one idle second";
    EXPECT_EQ(heap->GetEmptyClassCount(), 0u);
    void* r = heap->Allocate(40, 8, nullptr);
    heap->Free(r, 40);
    heap->Trim(true, false);
    EXPECT_EQ(heap->GetClassAllocator(2), nullptr) << "a forced trim does not wait";
    heap->Release();
}

TEST_F(HeapAllocatorTest, NoClassesAndAllocateForAreRangeBlocks)
{
    HeapAllocator* plain = Make(0);
    void* p = plain->Allocate(16, 8, nullptr);
    EXPECT_NE(plain->GetBlockInfo(p), nullptr) << "a range block carries its descriptor";
    plain->Free(p, 16);
    plain->Release();

    HeapAllocator* heap = Make();
    void* info = nullptr;
    void* q = heap->AllocateFor(16, 8, heap, &info);
    EXPECT_EQ(heap->GetSmallBlockArea().FindOwner(q), nullptr) << "never a class block";
    EXPECT_EQ(heap->GetBlockInfo(q), info);
    heap->FreeIfNotNull(q, 16);
    void* small = heap->Allocate(16, 8, nullptr);
    EXPECT_EQ(heap->GetBlockInfo(small), nullptr) << "class blocks have no descriptor";
    heap->Free(small, 16);
    heap->Release();
}

TEST_F(HeapAllocatorTest, ManySmallBlocksGrowTheAreaAndComeBack)
{
    HeapAllocator* heap = Make(512, 16, 2048);
    std::vector<std::pair<void*, uint64_t>> blocks;
    uint64_t seed = 12345;
    for (int i = 0; i < 4000; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        uint64_t size = 1 + (seed >> 33) % 2048;
        void* p = heap->Allocate(size, 8, nullptr);
        ASSERT_NE(p, nullptr) << i;
        std::memset(p, int(i), size);
        blocks.emplace_back(p, size);
    }
    EXPECT_GT(heap->GetSmallBlockArea().GetExpansionCount(), 0u) << "the small-block area grew";
    for (size_t i = 0; i < blocks.size(); i += 2)
        FreeMemory(blocks[i].first, blocks[i].second, heap);
    for (size_t i = 1; i < blocks.size(); i += 2)
        FreeMemory(blocks[i].first, blocks[i].second, heap);
    heap->Trim(true, false);
    EXPECT_EQ(heap->GetEmptyClassCount(), 0u);
    EXPECT_EQ(heap->GetSmallBlockArea().GetExpansionCount(), 0u);
    heap->Release();
}

TEST_F(HeapAllocatorTest, OwnerCacheKeepsFreedBlocksUntilTrim)
{
    HeapAllocator* heap = Make();
    heap->SetOwnerThread();
    ASSERT_TRUE(heap->IsOwnedByCallingThread());
    void* p = heap->Allocate(32, 8, nullptr);
    BlockAllocator* cls = heap->GetClassAllocator(1);
    ASSERT_NE(cls, nullptr);
    heap->Free(p, 32);
    EXPECT_EQ(heap->GetCachedBlockCount(), 1u);
    EXPECT_EQ(cls->GetBlocksInUse(), 1u) << "a cached block stays in use for its class";
    EXPECT_EQ(heap->GetEmptyClassCount(), 0u);
    EXPECT_EQ(heap->Allocate(32, 8, nullptr), p) << "the owner gets its freed block back";
    EXPECT_EQ(heap->GetCachedBlockCount(), 0u);

    // A second free of a cached block is ignored: two allocations still get two blocks.
    heap->Free(p, 32);
    heap->Free(p, 32);
    EXPECT_EQ(heap->GetCachedBlockCount(), 1u);
    void* a = heap->Allocate(32, 8, nullptr);
    void* b = heap->Allocate(32, 8, nullptr);
    EXPECT_NE(a, b);
    heap->Free(a, 32);
    heap->Free(b, 32);
    // A second free of a block that already went back to its class is ignored too.
    heap->Trim(false, false);
    EXPECT_EQ(heap->GetCachedBlockCount(), 0u) << "the owner's trim empties the cache";
    EXPECT_EQ(cls->GetBlocksInUse(), 0u);
    EXPECT_EQ(heap->GetEmptyClassCount(), 1u);
    heap->Free(a, 32);
    EXPECT_EQ(heap->GetCachedBlockCount(), 0u);
    EXPECT_EQ(cls->GetBlocksInUse(), 0u);

    // Beyond its limit a class list sends frees straight to the class.
    std::vector<void*> blocks;
    for (int i = 0; i < 200; ++i)
        blocks.push_back(heap->Allocate(32, 8, nullptr));
    for (void* block : blocks)
        heap->Free(block, 32);
    EXPECT_GT(heap->GetCachedBlockCount(), 0u);
    EXPECT_LT(heap->GetCachedBlockCount(), 200u);
    EXPECT_GT(cls->GetExpansionCount(), 0u) << "cached blocks keep their expansions";
    heap->Trim(true, false);
    EXPECT_EQ(heap->GetClassAllocator(1), nullptr) << "a forced trim flushes, then releases the empty class";
    heap->Release();
}

TEST_F(HeapAllocatorTest, OtherThreadsNeverTouchTheOwnersCache)
{
    HeapAllocator* heap = Make();
    heap->SetOwnerThread();
    void* p = heap->Allocate(32, 8, nullptr);
    void* q = heap->Allocate(32, 8, nullptr);
    BlockAllocator* cls = heap->GetClassAllocator(1);
    heap->Free(p, 32);
    void* fromOther = nullptr;
    std::thread other([&] {
        EXPECT_FALSE(heap->IsOwnedByCallingThread());
        heap->Free(q, 32);  // a free from another thread goes to the class under its lock
        fromOther = heap->Allocate(32, 8, nullptr);
        heap->Trim(true, false);  // asks the owner to give its cache back
    });
    other.join();
    EXPECT_NE(fromOther, p) << "the cached block is the owner's alone";
    EXPECT_EQ(heap->GetCachedBlockCount(), 1u);
    EXPECT_EQ(cls->GetBlocksInUse(), 2u);
    // The owner's next call carries out the request.
    void* r = heap->Allocate(64, 8, nullptr);
    EXPECT_EQ(heap->GetCachedBlockCount(), 0u);
    EXPECT_EQ(cls->GetBlocksInUse(), 1u);
    heap->Free(r, 64);
    heap->Free(fromOther, 32);

    // Giving the heap up returns the cache; afterwards frees go to the classes.
    heap->ReleaseOwnerThread();
    EXPECT_FALSE(heap->IsOwnedByCallingThread());
    EXPECT_EQ(heap->GetCachedBlockCount(), 0u);
    EXPECT_EQ(cls->GetBlocksInUse(), 0u);
    heap->Release();
}
