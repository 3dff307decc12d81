#include "platform/memory/MemorySystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "MemoryTestSupport.h"
#include "host/memory/VirtualMemory.h"
#include "platform/memory/AllocationCalls.h"
#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MallocAllocator.h"
#include "platform/memory/MemoryStatistics.h"
#include "platform/memory/PageManager.h"

namespace {

// Starts the memory system for one test and stops it afterwards.
class MemorySystemTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(InitializeMemorySystem(0), kResultOk); }
    void TearDown() override
    {
        ShutdownMemorySystem();
        EXPECT_FALSE(IsMemorySystemStarted());
        EXPECT_EQ(GetPageManager(), nullptr);
        EXPECT_EQ(GetSystemAllocator(), nullptr);
        EXPECT_EQ(GetMallocAllocator(), nullptr);
    }

    // A committed heap of `units` regions from the page manager, classes off.
    static HeapAllocator* MakeHeap(uint32_t units)
    {
        auto* heap = new HeapAllocator();
        EXPECT_EQ(heap->Initialize(GetPageManager(), kLockOwned, nullptr, GetSystemAllocator()), kResultOk);
        EXPECT_EQ(heap->ConfigureCommitted(64, units * PageManager::kRegionUnit, 0, 0, 16, 0, nullptr, 0x4000, 0, 0x4000),
                  kResultOk);
        return heap;
    }
};

// Counts trims of a range allocator.
class CountingRange : public RangeAllocator {
public:
    void Trim(bool force, bool reserved) override
    {
        ++trims;
        RangeAllocator::Trim(force, reserved);
    }
    int trims = 0;
};

// Counts trims of a heap.
class CountingHeap : public HeapAllocator {
public:
    void Trim(bool force, bool reserved) override
    {
        ++trims;
        HeapAllocator::Trim(force, reserved);
    }
    int trims = 0;
};

}  // namespace

TEST_F(MemorySystemTest, NestedStartsOnlyCount)
{
    PageManager* pages = GetPageManager();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(InitializeMemorySystem(0), kResultOk);
    EXPECT_EQ(GetPageManager(), pages) << "nothing new was created";
    ShutdownMemorySystem();
    EXPECT_TRUE(IsMemorySystemStarted()) << "released only when the count returns to 0";
    EXPECT_EQ(GetPageManager(), pages);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(GetReservedBase()) % PageManager::kRegionUnit, 0u);
    EXPECT_GE(GetReservedSize(), kMinimumReservedSize);
    EXPECT_EQ(pages->GetTableEntries(), pages->GetManagedSize() / PageManager::kRegionUnit);
}

TEST_F(MemorySystemTest, RegionsRecordTheirOwner)
{
    PageManager* pages = GetPageManager();
    HeapAllocator* heap = MakeHeap(1);
    auto* region = static_cast<uint8_t*>(pages->AllocateRegion(128ull << 20, 1 << 20, heap, nullptr));
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(region) % PageManager::kRegionUnit, 0u);
    EXPECT_EQ(FindOwningAllocator(region), heap);
    EXPECT_EQ(FindOwningAllocator(region + (128ull << 20) - 1), heap) << "both table entries";
    EXPECT_EQ(FindOwningAllocator(region + (128ull << 20)), nullptr);
    pages->FreeRegion(region, 128ull << 20);
    EXPECT_EQ(FindOwningAllocator(region), nullptr);

    // A block of the heap is freed without naming the heap.
    void* block = heap->Allocate(5000, 8, nullptr);
    EXPECT_EQ(FindOwningAllocator(block), heap);
    FreeMemory(block);
    EXPECT_TRUE(heap->IsEmpty());
    // The system allocator answers for its own blocks.
    void* system = AllocateMemory(64, GetSystemAllocator());
    EXPECT_EQ(FindOwningAllocator(system), GetSystemAllocator());
    FreeMemory(system);
    heap->Release();
}

TEST_F(MemorySystemTest, AvailableMemoryUnderALimit)
{
    ShutdownMemorySystem();
    ASSERT_EQ(InitializeMemorySystem(6ull << 30), kResultOk);
    const uint64_t committed = GetCommittedBytes();
    struct Case {
        uint64_t installed, committed, expected;
    } cases[] = {
        {16ull << 30, 5ull << 30, 1ull << 30},
        {16ull << 30, 7ull << 30, 0},
        {4ull << 30, 5ull << 30, 3ull << 30},  // the limit is above the installed memory: ignored
    };
    for (const Case& c : cases) {
        host::PhysicalMemoryStatus status{c.installed, 3ull << 30};
        host::SetPhysicalMemoryOverride(&status);
        AddCommittedBytes(static_cast<int64_t>(c.committed) - static_cast<int64_t>(GetCommittedBytes()));
        EXPECT_EQ(GetAvailableMemory(), c.expected) << (c.installed >> 30) << " GiB installed";
    }
    AddCommittedBytes(static_cast<int64_t>(committed) - static_cast<int64_t>(GetCommittedBytes()));
    host::SetPhysicalMemoryOverride(nullptr);
}

TEST_F(MemorySystemTest, BackgroundPassesVisitOneRootPerWakeUp)
{
    PageManager* pages = GetPageManager();
    CountingHeap* heaps[3];
    const uint32_t units[3] = {1, 4, 1};  // the middle one covers four table entries
    for (int i = 0; i < 3; ++i) {
        heaps[i] = new CountingHeap();
        ASSERT_EQ(heaps[i]->Initialize(pages, kLockOwned, nullptr, GetSystemAllocator()), kResultOk);
        ASSERT_EQ(heaps[i]->ConfigureCommitted(64, units[i] * PageManager::kRegionUnit, 0, 0, 16, 0, nullptr, 0x4000, 0,
                                               0x4000),
                  kResultOk);
    }
    uint32_t index = 0;
    for (int pass = 0; pass < 3; ++pass)
        index = pages->TrimPass(index, false, false);
    EXPECT_EQ(heaps[0]->trims, 1);
    EXPECT_EQ(heaps[1]->trims, 1) << "visited once, not four times";
    EXPECT_EQ(heaps[2]->trims, 1);
    index = pages->TrimPass(index, false, false);
    EXPECT_EQ(index, 0u) << "the end of the table";
    pages->TrimPass(index, false, false);
    EXPECT_EQ(heaps[0]->trims, 2) << "the next pass starts again from the first";

    // Expansions in the page range are reached through their root only.
    void* a = heaps[0]->Allocate(60ull << 20, 8, nullptr);
    void* b = heaps[0]->Allocate(60ull << 20, 8, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(heaps[0]->GetExpansionCount(), 1u);
    EXPECT_EQ(FindOwningAllocator(b), heaps[0]) << "the root answers for its expansion";
    const int before = heaps[0]->trims;
    pages->TrimPass(0, true, false);
    EXPECT_EQ(heaps[0]->trims, before + 1);
    FreeMemory(a);
    FreeMemory(b);

    // The background thread runs the same passes when woken.
    EnableMemoryBackground();
    const uint32_t wakes = pages->GetBackgroundWakeCount();
    pages->WakeBackground();
    for (int i = 0; i < 5000 && pages->GetBackgroundWakeCount() == wakes; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(pages->GetBackgroundWakeCount(), wakes);
    pages->SetBackgroundEnabled(false);
    for (CountingHeap* h : heaps)
        h->Release();
}

TEST_F(MemorySystemTest, FailedAllocationTrimsOnceAndRetriesOnce)
{
    PageManager* pages = GetPageManager();
    std::vector<uint8_t> memory(1 << 20);
    auto* heap = new CountingRange();
    ASSERT_EQ(heap->Initialize(nullptr, kLockOwned, nullptr, GetSystemAllocator()), kResultOk);
    ASSERT_EQ(heap->Configure(64, memory.size(), memory.data(), nullptr, 16), kResultOk);  // cannot grow
    // Place the heap's own region in the owner table so the forced pass reaches it.
    void* region = pages->AllocateRegion(PageManager::kRegionUnit, 0, heap, nullptr);
    EnableMemoryBackground();
    EXPECT_EQ(heap->Allocate(2 << 20, 8, nullptr), nullptr);
    EXPECT_EQ(heap->trims, 1) << "one forced trim, then one retry";
    pages->SetBackgroundEnabled(false);
    EXPECT_EQ(heap->Allocate(2 << 20, 8, nullptr), nullptr);
    EXPECT_EQ(heap->trims, 1) << "without background work the retry needs no trim";
    pages->FreeRegion(region, PageManager::kRegionUnit);
    heap->Release();
}

TEST(MemorySystemStartTest, TooSmallAReservationFailsCleanly)
{
    host::SetReserveSize(4ull << 30);
    EXPECT_EQ(InitializeMemorySystem(0), -1);
    EXPECT_FALSE(IsMemorySystemStarted());
    EXPECT_EQ(GetSystemAllocator(), nullptr);
    host::SetReserveSize(16ull << 30);
    EXPECT_EQ(InitializeMemorySystem(0), kResultOk) << "a 16 GiB reservation is enough";
    EXPECT_EQ(GetPageManager()->GetManagedSize(), 16ull << 30);
    ShutdownMemorySystem();
    host::SetReserveSize(0);
}

TEST_F(MemorySystemTest, StatisticsLines)
{
    MemoryStatistics s = GatherMemoryStatistics();
    EXPECT_EQ(s.systemAllocatorSize, 64ull << 20);
    EXPECT_GT(s.systemAllocatorUsed, 0u) << "the page manager's tables live there";
    EXPECT_EQ(s.pageManagerTotal, GetPageManager()->GetTableEntries());
    MemoryStatistics fixed{3ull << 20, 1ull << 19, 64ull << 20, 3, 1024, 0};
    char text[256];
    size_t length = FormatMemoryStatistics(fixed, text, sizeof text);
    EXPECT_STREQ(text, "CommitMemory 3.00 MiB\nSystemAllocator 0.50 / 64.00 MiB\nPageManager 3 / 1024 page\n");
    EXPECT_EQ(length, std::strlen(text));
    char small[10];
    EXPECT_EQ(FormatMemoryStatistics(fixed, small, sizeof small), 9u) << "cut to the buffer";
}

TEST(MemorySavingTest, Rule)
{
    struct Case {
        uint64_t installed;
        uint32_t logical;
        bool forced, expected;
    } cases[] = {
        {16ull << 30, 8, false, true},   {16ull << 30, 16, false, false}, {16ull << 30, 16, true, true},
        {17ull << 30, 8, false, false},  {(17ull << 30) - 1, 11, false, true}, {64ull << 30, 12, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideMemorySaving(c.installed, c.logical, c.forced), c.expected)
            << (c.installed >> 30) << " GiB, " << c.logical << " processors";
}
