#include "game/jobs/GameJobSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <array>
#include <set>
#include <thread>
#include <vector>

#include "platform/jobs/CallableJobs.h"
#include "platform/jobs/JobWorkerPool.h"
#include "platform/memory/AllocationCalls.h"
#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MemoryManager.h"
#include "platform/memory/MemorySystem.h"

namespace {

TEST(GameJobSystemTest, PoolSizesAndGlobal)
{
    {
        GameJobSystem system;
        EXPECT_EQ(g_gameJobSystem, &system);
        ASSERT_TRUE(system.Start());
        const uint32_t logical = std::max(1u, std::thread::hardware_concurrency());
        const uint32_t expected = std::min(15u, logical > 2 ? logical - 2 : 1u);
        EXPECT_EQ(system.GamePool()->GetWorkerCount(), expected);
        EXPECT_EQ(system.BackgroundPool()->GetWorkerCount(), 8u);
    }
    EXPECT_EQ(g_gameJobSystem, nullptr);
}

TEST(GameJobSystemTest, BackgroundLanesPickTheirWorker)
{
    GameJobSystem system;
    ASSERT_TRUE(system.Start(1));
    for (GameJobSystem::Lane lane : {GameJobSystem::kLane1, GameJobSystem::kLane2, GameJobSystem::kLane4,
                                     GameJobSystem::kLane6}) {
        static std::atomic<int32_t> worker{-2};
        struct Record {
            void operator()() const { worker = GetCurrentJobWorkerIndex(); }
        };
        EventJob job(Callable<void()>::FromFunctor(Record{}));
        ASSERT_TRUE(system.QueueBackground(lane, &job));
        job.Wait();
        EXPECT_EQ(worker.load(), static_cast<int32_t>(lane) % 8);
    }
    EXPECT_FALSE(system.QueueBackground(GameJobSystem::kLane1, nullptr));
}

// What a worker sees of its allocator channels, gathered by a job pushed to it.
struct WorkerHeaps {
    std::array<HeapAllocator*, kChannelCount> channels{};
    HeapAllocator* ownerOfAllocation = nullptr;
};

WorkerHeaps HeapsOfWorker(JobWorkerPool* pool, uint32_t worker)
{
    static WorkerHeaps seen;
    struct Look {
        void operator()() const
        {
            for (uint32_t c = 0; c < kChannelCount; ++c)
                seen.channels[c] = MemoryManager::GetThreadAllocator(c);
            void* block = AllocateMemory(64, seen.channels[kChannelDefault]);
            seen.ownerOfAllocation = block != nullptr && seen.channels[kChannelDefault]->Owns(block)
                                         ? seen.channels[kChannelDefault]
                                         : nullptr;
            FreeMemory(block, 64, seen.channels[kChannelDefault]);
        }
    };
    seen = WorkerHeaps{};
    EventJob job(Callable<void()>::FromFunctor(Look{}));
    EXPECT_TRUE(pool->PushToWorker(worker, &job));
    job.Wait();
    return seen;
}

// The start-up job of each worker binds its allocator channels: game workers as thread kind 6
// (the main thread's heap in every channel), background workers as kind 7 (a default-channel
// heap of their own, the main thread's heaps in the other channels).
TEST(GameJobSystemTest, WorkersStartBoundToTheirAllocatorChannels)
{
    ASSERT_EQ(InitializeMemorySystem(0), kResultOk);
    ASSERT_EQ(InitializeMemoryManager(), kResultOk);
    MemoryManager* memory = GetMemoryManager();
    const uint32_t defaultHeaps = memory->GetInstanceCount(kChannelDefault);
    {
        GameJobSystem system;
        ASSERT_TRUE(system.Start(2));
        EXPECT_EQ(memory->GetInstanceCount(kChannelDefault), defaultHeaps + GameJobSystem::kBackgroundWorkers)
            << "one default heap per background worker, made by its start-up job";
        for (uint32_t c = 1; c < kChannelCount; ++c)
            EXPECT_EQ(memory->GetInstanceCount(c), 1u) << "channel " << c << " is shared";

        for (uint32_t w = 0; w < system.GamePool()->GetWorkerCount(); ++w) {
            const WorkerHeaps heaps = HeapsOfWorker(system.GamePool(), w);
            for (uint32_t c = 0; c < kChannelCount; ++c)
                EXPECT_EQ(heaps.channels[c], memory->GetMainInstance(c)) << "game worker " << w << ", channel " << c;
        }
        std::set<HeapAllocator*> backgroundHeaps;
        for (uint32_t w = 0; w < system.BackgroundPool()->GetWorkerCount(); ++w) {
            const WorkerHeaps heaps = HeapsOfWorker(system.BackgroundPool(), w);
            EXPECT_NE(heaps.channels[kChannelDefault], memory->GetMainInstance(kChannelDefault)) << w;
            EXPECT_EQ(heaps.ownerOfAllocation, heaps.channels[kChannelDefault]) << "allocates from its own heap";
            backgroundHeaps.insert(heaps.channels[kChannelDefault]);
            for (uint32_t c = 1; c < kChannelCount; ++c)
                EXPECT_EQ(heaps.channels[c], memory->GetMainInstance(c)) << "background worker " << w << ", channel " << c;
        }
        EXPECT_EQ(backgroundHeaps.size(), GameJobSystem::kBackgroundWorkers);
    }
    EXPECT_EQ(memory->Terminate(), 0);
    DestroyMemoryManager();
    ShutdownMemorySystem();
}

}  // namespace
