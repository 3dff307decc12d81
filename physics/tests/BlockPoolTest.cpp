#include "physics/BlockPool.h"
#include "physics/ShapeBlockPool.h"
#include "physics/WordLock.h"

#include "PhysicsTestModule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

TEST(BlockPool, CarvesChunksHandsOutZeroHeadedBlocksAndGivesChunksBack)
{
    PhysicsTestModule module;
    BlockPool pool;
    EXPECT_FALSE(pool.Init(32, 4, 16, nullptr));
    ASSERT_TRUE(pool.Init(32, 4, 16, module.Heap()));
    EXPECT_FALSE(pool.Init(32, 4, 16, module.Heap()));
    std::vector<void*> blocks;
    for (int i = 0; i < 5; ++i) {
        void* b = pool.Allocate();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(*static_cast<void**>(b), nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
        EXPECT_TRUE(pool.Owns(b));
        blocks.push_back(b);
    }
    EXPECT_EQ(pool.ChunkCount(), 2u);
    EXPECT_EQ(pool.InUse(), 5u);
    int outside = 0;
    EXPECT_FALSE(pool.Owns(&outside));
    pool.ReleaseChunks(true);  // refused while blocks are in use
    EXPECT_EQ(pool.ChunkCount(), 2u);
    for (void* b : blocks)
        pool.Free(b);
    pool.ReleaseChunks(false);
    EXPECT_EQ(pool.ChunkCount(), 1u);
    pool.SetGiveBack(true);
    pool.Free(pool.Allocate());
    EXPECT_EQ(pool.ChunkCount(), 0u);
}

TEST(ShapeBlockPool, ServesOneSizeAndTrimsWhenEmpty)
{
    PhysicsTestModule module;
    ShapeBlockPool pool;
    EXPECT_EQ(pool.Allocate(16), nullptr);  // not set up
    ASSERT_TRUE(pool.Init(96, 8, module.Heap()));
    EXPECT_FALSE(pool.Init(96, 8, module.Heap()));
    EXPECT_EQ(pool.Allocate(97), nullptr);
    void* a = pool.Allocate(96);
    ASSERT_NE(a, nullptr);
    pool.Trim();
    EXPECT_EQ(pool.ChunkCount(), 1u);
    pool.Free(a);
    pool.Trim();
    EXPECT_EQ(pool.ChunkCount(), 0u);
}

TEST(WordLock, KeepsCountersExactUnderContention)
{
    WordLock lock;
    int64_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                WordLockScope hold(lock);
                ++counter;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 120000);
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_TRUE(lock.TryLock());
    EXPECT_FALSE(lock.TryLock());
    lock.Unlock();
}

}  // namespace
