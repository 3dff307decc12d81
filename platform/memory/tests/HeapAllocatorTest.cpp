#include "platform/memory/HeapAllocator.h"

#include <atomic>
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

// --- The owner's inline paths in AllocateMemory and FreeMemory ---

TEST_F(HeapAllocatorTest, InlineCacheServesEachRequestFromItsOwnClass)
{
    struct Case {
        uint64_t granularity, size, alignment, blockSize;
    } cases[] = {{16, 1, 8, 16},   {16, 16, 8, 16},  {16, 17, 8, 32},    {16, 48, 16, 48},  {16, 1024, 8, 1024},
                 {16, 24, 64, 64}, {32, 1, 8, 32},   {32, 16, 8, 32},    {32, 17, 8, 32},   {32, 33, 8, 64},
                 {32, 48, 16, 64}, {32, 1000, 8, 1024}};
    for (const Case& c : cases) {
        HeapAllocator* heap = Make(512, c.granularity, 2048);
        heap->SetOwnerThread();
        void* p = AllocateMemory(c.size, heap, c.alignment);
        ASSERT_NE(p, nullptr);
        auto* cls = static_cast<BlockAllocator*>(heap->GetSmallBlockArea().FindOwner(p));
        ASSERT_NE(cls, nullptr) << c.size;
        EXPECT_EQ(cls->GetBlockSize(), c.blockSize) << c.granularity << "/" << c.size;
        FreeMemory(p, c.size, heap);
        EXPECT_EQ(heap->GetCachedBlockCount(), 1u) << c.granularity << "/" << c.size;
        // Requests of the next class up never get the cached block; the same request does.
        void* larger = AllocateMemory(c.blockSize + 1, heap, 8);
        EXPECT_NE(larger, p);
        void* q = AllocateMemory(c.size, heap, c.alignment);
        EXPECT_EQ(q, p) << c.granularity << "/" << c.size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % c.alignment, 0u);
        EXPECT_EQ(heap->GetCachedBlockCount(), 0u);
        FreeMemory(q, c.size, heap);
        FreeMemory(larger, c.blockSize + 1, heap);
        heap->Release();
    }
}

TEST_F(HeapAllocatorTest, InlineFreeTakesOnlyBlockStartsOfItsOwnClasses)
{
    HeapAllocator* owned = Make();
    owned->SetFlags(kAllocatorCheckOwner);
    owned->SetOwnerThread();
    HeapAllocator* other = Make();

    // A block of another heap named with the owned heap is looked up by address (these heaps
    // live outside the page manager, so nobody is found) and never cached.
    void* foreign = AllocateMemory(48, other);
    FreeMemory(foreign, 48, owned);
    EXPECT_EQ(owned->GetCachedBlockCount(), 0u);
    EXPECT_EQ(owned->GetClassAllocator(2), nullptr);
    EXPECT_EQ(other->GetClassAllocator(2)->GetBlocksInUse(), 1u);
    FreeMemory(foreign, 48, other);
    EXPECT_EQ(other->GetClassAllocator(2)->GetBlocksInUse(), 0u);

    // An address inside a block is no block: it is neither cached nor frees the block around it.
    void* p = AllocateMemory(48, owned);
    BlockAllocator* cls = owned->GetClassAllocator(2);
    FreeMemory(static_cast<char*>(p) + 16, 48, owned);
    EXPECT_EQ(owned->GetCachedBlockCount(), 0u);
    EXPECT_EQ(cls->GetBlocksInUse(), 1u);
    // Nor is an address in a unit of the small-block area that no class holds.
    SmallBlockArea& area = owned->GetSmallBlockArea();
    uint8_t* unused = area.GetRegionBase() + area.GetRegionSize() - area.GetUnitSize();
    ASSERT_EQ(area.FindOwner(unused), nullptr);
    FreeMemory(unused, 48, owned);
    owned->Free(unused + 64, 48);
    EXPECT_EQ(owned->GetCachedBlockCount(), 0u);
    EXPECT_EQ(cls->GetBlocksInUse(), 1u);

    FreeMemory(p, 48, owned);
    EXPECT_EQ(owned->GetCachedBlockCount(), 1u) << "the block itself is cached";
    owned->Release();
    other->Release();
}

TEST_F(HeapAllocatorTest, InlineDoubleFreeIsIgnored)
{
    HeapAllocator* heap = Make();
    heap->SetOwnerThread();
    void* p = AllocateMemory(48, heap);
    BlockAllocator* cls = heap->GetClassAllocator(2);
    FreeMemory(p, 48, heap);
    FreeMemory(p, 48, heap);
    EXPECT_EQ(heap->GetCachedBlockCount(), 1u);
    void* a = AllocateMemory(48, heap);
    void* b = AllocateMemory(48, heap);
    EXPECT_NE(a, b) << "one cached block, handed out once";
    FreeMemory(a, 48, heap);
    FreeMemory(b, 48, heap);
    // After a flush the block is free in its class; another free of it changes nothing.
    heap->Trim(false, false);
    EXPECT_EQ(cls->GetBlocksInUse(), 0u);
    FreeMemory(a, 48, heap);
    EXPECT_EQ(heap->GetCachedBlockCount(), 0u);
    EXPECT_EQ(cls->GetBlocksInUse(), 0u);
    heap->Release();
}

TEST_F(HeapAllocatorTest, InlinePathsFollowTheOwner)
{
    HeapAllocator* heap = Make();
    heap->SetOwnerThread();
    void* p = AllocateMemory(48, heap);
    void* q = AllocateMemory(48, heap);
    BlockAllocator* cls = heap->GetClassAllocator(2);
    FreeMemory(p, 48, heap);

    // Another thread goes through the class lock, and its trim only asks the owner to flush.
    std::thread other([&] {
        FreeMemory(q, 48, heap);
        void* r = AllocateMemory(48, heap);
        EXPECT_NE(r, p);
        FreeMemory(r, 48, heap);
        heap->Trim(false, false);
    });
    other.join();
    EXPECT_EQ(heap->GetCachedBlockCount(), 1u);
    EXPECT_EQ(cls->GetBlocksInUse(), 1u);
    // The asked flush keeps the inline paths away until the owner has carried it out.
    void* s = AllocateMemory(48, heap);
    EXPECT_EQ(heap->GetCachedBlockCount(), 0u);
    EXPECT_EQ(cls->GetBlocksInUse(), 1u);
    FreeMemory(s, 48, heap);
    EXPECT_EQ(heap->GetCachedBlockCount(), 1u) << "and then they serve again";

    // A heap given up by its thread takes no inline path on it; a new owner's thread does.
    heap->ReleaseOwnerThread();
    EXPECT_EQ(cls->GetBlocksInUse(), 0u);
    void* t = AllocateMemory(48, heap);
    FreeMemory(t, 48, heap);
    EXPECT_EQ(heap->GetCachedBlockCount(), 0u);
    EXPECT_EQ(cls->GetBlocksInUse(), 0u);
    std::thread next([&] {
        heap->SetOwnerThread();
        void* u = AllocateMemory(48, heap);
        FreeMemory(u, 48, heap);
        EXPECT_EQ(heap->GetCachedBlockCount(), 1u);
        heap->ReleaseOwnerThread();
    });
    next.join();
    EXPECT_EQ(heap->GetCachedBlockCount(), 0u);
    EXPECT_EQ(cls->GetBlocksInUse(), 0u);
    heap->Release();
}

TEST_F(HeapAllocatorTest, HeapsOfOtherShapesHaveNoCache)
{
    struct Case {
        uint64_t unit, granularity;
    } cases[] = {{384, 16}, {512, 8}, {480, 24}, {8, 16}};
    for (const Case& c : cases) {
        HeapAllocator* heap = Make(c.unit, c.granularity, 2048);
        EXPECT_EQ(heap->GetOwnerCache()->lists, nullptr) << c.unit << "/" << c.granularity;
        heap->SetOwnerThread();
        EXPECT_FALSE(heap->IsOwnedByCallingThread());
        void* p = AllocateMemory(40, heap);
        ASSERT_NE(p, nullptr);
        FreeMemory(p, 40, heap);
        EXPECT_EQ(heap->GetCachedBlockCount(), 0u);
        EXPECT_EQ(heap->GetEmptyClassCount(), 1u) << "the free went to the class";
        heap->Release();
    }
    HeapAllocator* heap = Make();
    EXPECT_NE(heap->GetOwnerCache()->lists, nullptr);
    heap->Terminate();
    EXPECT_EQ(heap->GetOwnerCache()->lists, nullptr) << "a heap shut down has no cache";
    EXPECT_EQ(heap->GetOwnerCache()->areaBytes, 0u);
    delete heap;
}

TEST_F(HeapAllocatorTest, AreaUnitsCarryTheirClassSpans)
{
    HeapAllocator* heap = Make();
    void* p = heap->Allocate(48, 8, nullptr);
    BlockAllocator* cls = heap->GetClassAllocator(2);
    SmallBlockArea& area = heap->GetSmallBlockArea();
    const uint64_t unit = (static_cast<uint8_t*>(p) - area.GetRegionBase()) / area.GetUnitSize();
    const BlockSpan& span = area.GetUnitSpans()[unit];
    EXPECT_EQ(span.base, cls->GetBlockSpan()->base);
    EXPECT_EQ(span.blockSize, 48u);
    EXPECT_EQ(span.bytes, cls->GetBlockSpan()->bytes);
    EXPECT_TRUE(span.IsBlockStart(p));
    EXPECT_EQ(area.GetUnitSpans()[unit + 1].bytes, 0u) << "a unit nobody holds";
    heap->Free(p, 48);
    heap->Trim(true, false);
    EXPECT_EQ(span.bytes, 0u) << "a released class leaves its units";
    EXPECT_FALSE(span.IsBlockStart(p));
    heap->Release();
}

TEST_F(HeapAllocatorTest, OwnerChurnNeverHandsOutABlockTwice)
{
    HeapAllocator* heap = Make(512, 16, 2048);
    heap->SetOwnerThread();
    struct Live {
        uint8_t* p;
        uint64_t size;
        uint8_t fill;
    };
    std::vector<Live> live;
    uint64_t seed = 777;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return seed >> 33;
    };
    for (int i = 0; i < 20000; ++i) {
        if (live.empty() || next() % 3 != 0) {
            const uint64_t size = 1 + next() % 1100;
            auto* p = static_cast<uint8_t*>(AllocateMemory(size, heap));
            ASSERT_NE(p, nullptr);
            const auto fill = static_cast<uint8_t>(i);
            std::memset(p, fill, size);
            live.push_back({p, size, fill});
        } else {
            const size_t at = next() % live.size();
            const Live block = live[at];
            for (uint64_t j = 0; j < block.size; ++j)
                ASSERT_EQ(block.p[j], block.fill) << "a block was overwritten: handed out twice";
            FreeMemory(block.p, block.size, heap);
            live[at] = live.back();
            live.pop_back();
        }
        if (i % 5000 == 4999)
            heap->Trim(true, false);
    }
    for (const Live& block : live)
        FreeMemory(block.p, block.size, heap);
    heap->ReleaseOwnerThread();
    heap->Trim(true, false);
    EXPECT_EQ(heap->GetEmptyClassCount(), 0u);
    EXPECT_EQ(heap->GetSmallBlockArea().GetExpansionCount(), 0u);
    heap->Release();
}

TEST_F(HeapAllocatorTest, OwnerInlinePathsBesideOtherThreadsOnTheSameHeap)
{
    // A main-instance heap: its owner allocates and frees inline while other threads take the
    // class lock, create and release classes and grow the small-block area.
    HeapAllocator* heap = Make(512, 16, 2048);
    heap->SetOwnerThread();
    std::atomic<bool> stop{false};
    auto churn = [heap](uint64_t seed, int rounds, bool trim) {
        std::vector<std::pair<uint8_t*, uint64_t>> live;
        for (int i = 0; i < rounds; ++i) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            if (live.size() < 64 && (live.empty() || (seed >> 40) % 3 != 0)) {
                const uint64_t size = 1 + (seed >> 33) % 1500;
                auto* p = static_cast<uint8_t*>(AllocateMemory(size, heap));
                ASSERT_NE(p, nullptr);
                std::memset(p, int(size & 0xFF), size);
                live.emplace_back(p, size);
            } else {
                const size_t at = (seed >> 20) % live.size();
                auto [p, size] = live[at];
                ASSERT_EQ(p[size - 1], uint8_t(size & 0xFF)) << "a block was handed out twice";
                FreeMemory(p, size, heap);
                live[at] = live.back();
                live.pop_back();
            }
            if (trim && i % 1000 == 999)
                heap->Trim(true, false);
        }
        for (auto [p, size] : live)
            FreeMemory(p, size, heap);
    };
    std::vector<std::thread> others;
    for (int t = 0; t < 3; ++t)
        others.emplace_back([&, t] {
            while (!stop.load())
                churn(1000 + t, 500, t == 0);
        });
    churn(42, 20000, false);
    stop = true;
    for (std::thread& t : others)
        t.join();
    heap->ReleaseOwnerThread();
    EXPECT_EQ(heap->GetCachedBlockCount(), 0u);
    heap->Trim(true, false);
    EXPECT_EQ(heap->GetEmptyClassCount(), 0u);
    EXPECT_EQ(heap->GetSmallBlockArea().GetExpansionCount(), 0u);
    heap->Release();
}
