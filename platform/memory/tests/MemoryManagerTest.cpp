#include "platform/memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/core/Result.h"
#include "platform/memory/AllocationCalls.h"
#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MallocAllocator.h"
#include "platform/memory/MemorySystem.h"

namespace {

// Starts the whole memory system and the memory manager, and stops both.
class MemoryManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(InitializeMemorySystem(0), kResultOk);
        ASSERT_EQ(InitializeMemoryManager(), kResultOk);
        m_manager = GetMemoryManager();
        ASSERT_NE(m_manager, nullptr);
    }
    void TearDown() override
    {
        if (GetMemoryManager()) {
            EXPECT_EQ(m_manager->Terminate(), 0);
            DestroyMemoryManager();
        }
        ShutdownMemorySystem();
    }
    // Runs `fn` on a new thread and waits for it.
    template <class Fn>
    static void OnThread(Fn&& fn)
    {
        std::thread t(std::forward<Fn>(fn));
        t.join();
    }
    MemoryManager* m_manager = nullptr;
};

}  // namespace

TEST(MemoryManagerStartTest, WholeSystemStartsAndStopsTwiceInOneProcess)
{
    const uint64_t committedBefore = GetCommittedBytes();
    ASSERT_EQ(InitializeResultLog(), kResultOk);  // catches any report made on the way
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(InitializeMemorySystem(0), kResultOk) << "run " << run;
        ASSERT_EQ(InitializeMemoryManager(), kResultOk) << "run " << run;
        MemoryManager* manager = GetMemoryManager();
        std::vector<void*> blocks;
        for (uint32_t c = 0; c < kChannelCount; ++c)
            for (uint64_t size : {8u, 100u, 3000u, 20000u, 3u << 20})
                blocks.push_back(AllocateMemory(size, MemoryManager::GetThreadAllocator(c)));
        // Larger than the device heap's region: a region-heap expansion (a heap without classes).
        blocks.push_back(AllocateMemory(5ull << 30, manager->GetMainInstance(kChannelDevice)));
        for (HeapAllocator* heap : {manager->GetDefaultSharedAllocator(), manager->GetSmallSharedAllocator(),
                                    manager->GetLargeSharedAllocator()})
            blocks.push_back(AllocateMemory(700, heap));
        for (void* p : blocks) {
            ASSERT_NE(p, nullptr);
            FreeMemory(p);
        }
        EXPECT_EQ(manager->Terminate(), 0);
        DestroyMemoryManager();
        ShutdownMemorySystem();
        EXPECT_EQ(GetCommittedBytes(), committedBefore) << "every committed page went back, run " << run;
    }
    EXPECT_EQ(GetFirstRecordedResult(), 0) << "nothing reported, no allocator destroyed with references";
    DestroyResultLog();
}

TEST_F(MemoryManagerTest, SecondInitializeOnlyCounts)
{
    HeapAllocator* heap = m_manager->GetDefaultSharedAllocator();
    EXPECT_EQ(InitializeMemoryManager(), kResultOk);
    EXPECT_EQ(m_manager->GetDefaultSharedAllocator(), heap);
    EXPECT_EQ(m_manager->Terminate(), -1) << "still used";
    EXPECT_EQ(m_manager->GetDefaultSharedAllocator(), heap) << "nothing released";
    EXPECT_NE(MemoryManager::GetThreadDefaultAllocator(), nullptr);
}

TEST_F(MemoryManagerTest, MainThreadOwnsAllFourChannels)
{
    for (uint32_t c = 0; c < kChannelCount; ++c) {
        EXPECT_EQ(MemoryManager::GetThreadAllocator(c), m_manager->GetMainInstance(c)) << c;
        EXPECT_EQ(m_manager->GetInstanceCount(c), 1u);
        EXPECT_TRUE(m_manager->GetMainInstance(c)->GetFlags() & kAllocatorCheckOwner);
    }
    EXPECT_NE(dynamic_cast<RegionHeapAllocator*>(m_manager->GetMainInstance(kChannelDevice)), nullptr);
    EXPECT_EQ(m_manager->GetMainInstance(kChannelDevice)->GetTopDownThreshold(), 0x400000u);
}

TEST_F(MemoryManagerTest, ThreadKindsDecideOwnHeaps)
{
    struct Case {
        uint32_t kind;
        uint32_t ownChannels;
    } cases[] = {
        {kThreadKindLowPriorityWorker, 0},
        {kThreadKindGeneralWorker, (1u << kChannelDevice) | (1u << kChannelGraphics)},
        {kThreadKindGpuWorker, 1u << kChannelDefault},
        {kThreadKindStorageWorker, 1u << kChannelDefault},
        {kThreadKindGameWorker, 1u << kChannelDefault},
        {kThreadKindResourceThread, 0xF},
        {kThreadKindSharedOnly, 0},
    };
    for (const Case& c : cases) {
        HeapAllocator* seen[kChannelCount] = {};
        OnThread([&] {
            ASSERT_EQ(m_manager->SetupThread(c.kind), kResultOk);
            for (uint32_t ch = 0; ch < kChannelCount; ++ch)
                seen[ch] = MemoryManager::GetThreadAllocator(ch);
            // Blocks of the thread's heaps are usable and freed by address.
            for (uint32_t ch = 0; ch < kChannelCount; ++ch) {
                void* p = m_manager->GetChannelRef(ch)->Allocate(200, 16, nullptr);
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(FindOwningAllocator(p), seen[ch]);
                m_manager->GetChannelRef(ch)->Free(p, 200);
            }
        });
        for (uint32_t ch = 0; ch < kChannelCount; ++ch) {
            const bool own = (c.ownChannels >> ch) & 1;
            EXPECT_EQ(seen[ch] != m_manager->GetMainInstance(ch), own) << "kind " << c.kind << " channel " << ch;
            EXPECT_NE(seen[ch], nullptr);
        }
    }
}

TEST_F(MemoryManagerTest, AThreadWithoutSetupGetsTheMainHeapOnFirstUse)
{
    HeapAllocator* seen = nullptr;
    OnThread([&] { seen = MemoryManager::GetThreadDefaultAllocator(); });
    EXPECT_EQ(seen, m_manager->GetMainInstance(kChannelDefault));
}

TEST_F(MemoryManagerTest, ChannelRefFreesAcrossThreads)
{
    void* p = nullptr;
    HeapAllocator* workerHeap = nullptr;
    OnThread([&] {
        m_manager->SetupThread(kThreadKindGameWorker);
        workerHeap = MemoryManager::GetThreadDefaultAllocator();
        p = m_manager->GetChannelRef(kChannelDefault)->Allocate(48, 8, nullptr);
    });
    BlockAllocator* cls = workerHeap->GetClassAllocator(2);  // 48-byte blocks
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->GetBlocksInUse(), 1u);
    // Freed through the main thread's interface: the heap that owns the block takes it, and the
    // main thread's own cache never sees it.
    m_manager->GetChannelRef(kChannelDefault)->Free(p, 48);
    EXPECT_EQ(cls->GetBlocksInUse(), 0u);
    EXPECT_EQ(m_manager->GetMainInstance(kChannelDefault)->GetCachedBlockCount(), 0u);
}

TEST_F(MemoryManagerTest, AThreadsEndGivesItsHeapsCacheBack)
{
    HeapAllocator* heap = nullptr;
    OnThread([&] {
        m_manager->SetupThread(kThreadKindGameWorker);
        heap = MemoryManager::GetThreadDefaultAllocator();
        EXPECT_TRUE(heap->IsOwnedByCallingThread());
        void* p = AllocateMemory(48, heap);
        FreeMemory(p, 48, heap);
        EXPECT_EQ(heap->GetCachedBlockCount(), 1u);
    });
    EXPECT_EQ(heap->GetCachedBlockCount(), 0u);
    EXPECT_EQ(heap->GetClassAllocator(2)->GetBlocksInUse(), 0u);
    EXPECT_EQ(heap->GetEmptyClassCount(), 1u);
}

TEST_F(MemoryManagerTest, TableFullThreadsShareTheMainHeap)
{
    // 255 workers fill the table (the main heap is the first entry); the next one shares.
    for (int i = 0; i < 255; ++i)
            OnThread([&] { m_manager->BindThreadChannel(kChannelDefault, kThreadKindGameWorker, true); });
    EXPECT_EQ(m_manager->GetInstanceCount(kChannelDefault), AllocatorChannel::kMaxInstances);
    HeapAllocator* seen = nullptr;
    OnThread([&] {
        m_manager->SetupThread(kThreadKindGameWorker);
        seen = MemoryManager::GetThreadDefaultAllocator();
    });
    EXPECT_EQ(seen, m_manager->GetMainInstance(kChannelDefault));
}

// A thread that lives across a restart of the memory manager must not keep using the heap it had
// before: that heap went away with the old manager.
TEST_F(MemoryManagerTest, AThreadLivingAcrossARestartLeavesItsOldHeap)
{
    std::atomic<int> step{0};
    HeapAllocator* before = nullptr;
    HeapAllocator* after = nullptr;
    std::thread worker([&] {
        GetMemoryManager()->SetupThread(kThreadKindGameWorker);  // an own default heap
        before = MemoryManager::GetThreadDefaultAllocator();
        step = 1;
        while (step.load() != 2)
            std::this_thread::yield();
        after = MemoryManager::GetThreadDefaultAllocator();
    });
    while (step.load() != 1)
        std::this_thread::yield();
    ASSERT_EQ(m_manager->Terminate(), 0);
    DestroyMemoryManager();
    ASSERT_EQ(InitializeMemoryManager(), kResultOk);
    m_manager = GetMemoryManager();
    step = 2;
    worker.join();
    EXPECT_NE(before, m_manager->GetMainInstance(kChannelDefault)) << "the worker had a heap of its own";
    EXPECT_EQ(after, m_manager->GetMainInstance(kChannelDefault)) << "after the restart it starts afresh";
}

TEST_F(MemoryManagerTest, SetupOutsideAStartedManagerIsRefused)
{
    EXPECT_EQ(m_manager->Terminate(), 0);
    EXPECT_EQ(m_manager->SetupThread(kThreadKindGameWorker), -1);
    EXPECT_EQ(MemoryManager::GetThreadDefaultAllocator(), nullptr) << "no heaps once terminated";
    DestroyMemoryManager();
}
