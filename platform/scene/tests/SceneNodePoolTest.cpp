#include "platform/scene/SceneNodePool.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "host/thread/HostThread.h"
#include "platform/jobs/DeferredReleaseQueue.h"
#include "platform/jobs/JobWorkerPool.h"
#include "platform/memory/AllocationCalls.h"
#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MemoryManager.h"
#include "platform/memory/MemorySystem.h"
#include "platform/scene/SceneNode.h"
#include "platform/scene/tests/SceneTestFixture.h"

namespace {

TEST(SceneNodePoolCreateTest, CapacityZeroFailsAndLeavesNoPool) {
    SceneNodePoolParameters parameters;
    parameters.capacity = 0;
    EXPECT_FALSE(SceneNodePool::Create(parameters));
    EXPECT_EQ(SceneNodePool::Get(), nullptr);
}

TEST(SceneNodePoolCreateTest, SecondPoolRefusedAndFullCapacitySizesTheSets) {
    SceneNodePoolParameters parameters;
    EXPECT_EQ(parameters.capacity, 0x20000u);
    parameters.capacity = 393216;
    ASSERT_TRUE(SceneNodePool::Create(parameters));
    EXPECT_FALSE(SceneNodePool::Create(parameters));
    SceneNodePool* pool = SceneNodePool::Get();
    EXPECT_EQ(pool->GetDirtyGroupSet().BitCount(), 6144u);
    EXPECT_EQ(pool->GetDirtyGroupSet().WordCount(), 96u);
    EXPECT_EQ(pool->GetDirtySet().BitCount(), 393216u);
    SceneNodePool::Destroy();
    EXPECT_EQ(SceneNodePool::Get(), nullptr);
}

TEST(SceneNodePoolCreateTest, FullPoolReturnsNullUntilANodeComesBack) {
    SceneNodePoolParameters parameters;
    parameters.capacity = 70;  // not a multiple of 64
    ASSERT_TRUE(SceneNodePool::Create(parameters));
    SceneNodePool* pool = SceneNodePool::Get();
    std::vector<SceneNode*> nodes;
    for (int i = 0; i < 70; ++i) {
        nodes.push_back(pool->CreateNode(0));
        ASSERT_NE(nodes.back(), nullptr) << i;
        EXPECT_EQ(pool->IndexOf(nodes.back()), static_cast<uint32_t>(i)) << "lowest free block first";
    }
    EXPECT_EQ(pool->CreateNode(0), nullptr);
    nodes[17]->Release();
    SceneNode* again = pool->CreateNode(0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(pool->IndexOf(again), 17u);
    SceneNodePool::Destroy();
}

using SceneNodePoolTest = SceneFixture;

TEST_F(SceneNodePoolTest, MarkDirtyFromManyThreadsLosesNoBit) {
    std::vector<SceneNode*> nodes;
    for (int i = 0; i < 512; ++i) {
        nodes.push_back(pool->CreateNode(0));
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (size_t i = t; i < nodes.size(); i += 4) {
                pool->MarkDirty(nodes[i]);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (SceneNode* node : nodes) {
        EXPECT_TRUE(pool->IsDirty(node));
    }
    pool->UpdateDirtyNodes();
    for (SceneNode* node : nodes) {
        EXPECT_FALSE(pool->IsDirty(node));
        EXPECT_TRUE(pool->WasUpdated(node));
    }
}

TEST_F(SceneNodePoolTest, ReleasedNodesWaitForTheDeferredReleaseQueue) {
    JobWorkerPool releasePool;
    ASSERT_TRUE(releasePool.Start(host::kThreadPriorityLowest, 1, 0));
    ASSERT_TRUE(DeferredReleaseQueue::Create(&releasePool));
    SceneNode* node = pool->CreateNode(0);
    const uint32_t inUse = pool->GetNodesInUse();
    node->Release();
    DeferredReleaseQueue* queue = DeferredReleaseQueue::Get();
    for (int tick = 0; tick < 3; ++tick) {
        queue->Tick();
        releasePool.WaitIdle();
        EXPECT_EQ(pool->GetNodesInUse(), inUse) << tick;
    }
    queue->Tick();
    releasePool.WaitIdle();
    EXPECT_EQ(pool->GetNodesInUse(), inUse - 1);
    queue->Flush();
    DeferredReleaseQueue::Destroy();
    releasePool.Stop();
}

}  // namespace

namespace {

// With the memory manager running, the pool, its node array and its bit words live on the
// device channel (the block allocator's bookkeeping on the small shared heap), and all go back
// when the pool is destroyed.
TEST(SceneNodePoolMemoryTest, StorageComesFromTheDeviceChannel) {
    ASSERT_EQ(InitializeMemorySystem(0), kResultOk);
    ASSERT_EQ(InitializeMemoryManager(), kResultOk);
    MemoryManager* memory = GetMemoryManager();
    HeapAllocator* device = MemoryManager::GetThreadDeviceAllocator();
    HeapAllocator* small = memory->GetSmallSharedAllocator();
    ASSERT_NE(device, nullptr);
    auto live = [&] {
        device->Trim(true, false);
        small->Trim(true, false);
        return std::make_pair(device->CountLiveBlocks(), small->CountLiveBlocks());
    };
    const auto before = live();
    SceneNodePoolParameters parameters;
    parameters.capacity = 2048;
    ASSERT_TRUE(SceneNodePool::Create(parameters));
    SceneNodePool* pool = SceneNodePool::Get();
    EXPECT_EQ(FindOwningAllocator(pool), device);
    SceneNode* node = pool->CreateNode(0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(FindOwningAllocator(node), device);
    EXPECT_EQ(FindOwningAllocator(pool->GetDirtySet().Words()), device);
    const auto during = live();
    EXPECT_GT(during.first, before.first);
    EXPECT_GT(during.second, before.second);
    node->Release();
    SceneNodePool::Destroy();
    EXPECT_EQ(live(), before) << "everything went back";
    EXPECT_EQ(memory->Terminate(), 0);
    DestroyMemoryManager();
    ShutdownMemorySystem();
}

}  // namespace
