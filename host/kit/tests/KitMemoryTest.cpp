#include "host/kit/kit_runtime.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace kit {
namespace {

TEST(CheckingMemoryTest, BlocksFreedAcrossThreadsLeaveNoLeak)
{
    SystemBlockAllocator blocks;
    CheckingMemorySystem system(blocks);
    std::mutex lock;
    std::vector<std::pair<void*, size_t>> handed;
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t) {
        producers.emplace_back([&, t] {
            MemoryRouter* router = system.InitThread();
            ThreadScope::Init(router);
            for (int i = 0; i < 200; ++i) {
                size_t size = 1 + static_cast<size_t>((i * 37 + t * 11) % 3000);
                void* block = router->Heap().Allocate(size);
                std::memset(block, 0xAB, size);
                std::lock_guard<std::mutex> guard(lock);
                handed.emplace_back(block, size);
            }
            ThreadScope::Quit();
            system.QuitThread(router);
        });
    }
    for (auto& thread : producers)
        thread.join();
    EXPECT_EQ(system.LiveBlocks().size(), 800u);
    // Other threads free what the producers allocated.
    std::vector<std::thread> consumers;
    for (int t = 0; t < 4; ++t) {
        consumers.emplace_back([&, t] {
            MemoryRouter* router = system.InitThread();
            for (size_t i = static_cast<size_t>(t); i < handed.size(); i += 4)
                router->Heap().Free(handed[i].first, handed[i].second);
            system.QuitThread(router);
        });
    }
    for (auto& thread : consumers)
        thread.join();
    StringOutputStream out;
    EXPECT_TRUE(system.Shutdown(&out).empty());
    EXPECT_EQ(out.Text(), "");
    EXPECT_EQ(system.FaultCount(), 0u);
    EXPECT_EQ(blocks.AllocatedSize(), 0u);
}

TEST(CheckingMemoryTest, LeaksOverwrittenGuardsAndBadFreesAreFound)
{
    SystemBlockAllocator blocks;
    CheckingMemorySystem system(blocks);
    ThreadScope::Init(nullptr, 5);
    void* leaked = system.Allocate(40);
    ThreadScope::Quit();
    char* overrun = static_cast<char*>(system.Allocate(24));
    overrun[24] = 0;  // one byte past the end
    system.Free(overrun, 24);
    EXPECT_EQ(system.FaultCount(), 1u);
    int local = 0;
    system.Free(&local, 4);
    EXPECT_EQ(system.FaultCount(), 2u);
    void* block = system.Allocate(8);
    system.Free(block, 16);  // wrong size still frees, but is reported
    EXPECT_EQ(system.FaultCount(), 3u);
    system.Free(block, 8);  // double free
    EXPECT_EQ(system.FaultCount(), 4u);

    StringOutputStream out;
    std::vector<LeakedBlock> leaks = system.Shutdown(&out);
    ASSERT_EQ(leaks.size(), 1u);
    EXPECT_EQ(leaks[0].block, leaked);
    EXPECT_EQ(leaks[0].size, 40u);
    EXPECT_EQ(leaks[0].thread, 5);
    EXPECT_NE(out.Text().find("leak: 40 bytes"), std::string::npos);
    EXPECT_EQ(blocks.AllocatedSize(), 0u);
}

TEST(FreeListMemoryTest, SizeClassesAndDirectBlocks)
{
    EXPECT_EQ(FreeListMemorySystem::ClassSize(0), 16u);
    EXPECT_EQ(FreeListMemorySystem::ClassSize(16), 16u);
    EXPECT_EQ(FreeListMemorySystem::ClassSize(17), 32u);
    EXPECT_EQ(FreeListMemorySystem::ClassSize(1000), 1024u);
    EXPECT_EQ(FreeListMemorySystem::ClassSize(1025), 0u);

    SystemBlockAllocator blocks;
    FreeListMemorySystem system(blocks);
    void* big = system.Allocate(5000);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(system.SlabCount(), 0u);
    EXPECT_GE(blocks.AllocatedSize(), 5000u);
    system.Free(big, 5000);
    EXPECT_EQ(blocks.AllocatedSize(), 0u);

    void* a = system.Allocate(20);
    void* b = system.Allocate(30);
    EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 32);
    EXPECT_EQ(system.SlabCount(), 1u);
    system.Free(a, 20);
    void* c = system.Allocate(32);
    EXPECT_EQ(c, a);  // the freed block is reused first
    system.Free(b, 30);
    system.Free(c, 32);
}

TEST(FreeListMemoryTest, CollectionFreesAtMostTheAskedNumberOfEmptySlabs)
{
    SystemBlockAllocator blocks;
    FreeListMemorySystem system(blocks);
    // Fill several slabs of one class, then empty them all.
    std::vector<void*> held;
    size_t perSlab = (FreeListMemorySystem::kSlabSize - 64) / 1024;
    for (size_t i = 0; i < perSlab * 5; ++i)
        held.push_back(system.Allocate(1024));
    void* small = system.Allocate(16);  // a slab that stays in use
    EXPECT_EQ(system.SlabCount(), 6u);
    for (void* block : held)
        system.Free(block, 1024);
    EXPECT_EQ(system.EmptySlabCount(), 5u);
    EXPECT_EQ(system.CollectIncremental(2), 2u);
    EXPECT_EQ(system.SlabCount(), 4u);
    EXPECT_EQ(system.CollectIncremental(0), 0u);
    EXPECT_EQ(system.CollectIncremental(10), 3u);
    EXPECT_EQ(system.SlabCount(), 1u);
    system.CollectShared();
    EXPECT_EQ(system.SlabCount(), 1u);  // in use: kept
    system.Free(small, 16);
    system.CollectShared();
    EXPECT_EQ(system.SlabCount(), 0u);
    EXPECT_EQ(blocks.AllocatedSize(), 0u);
    StringOutputStream out;
    system.PrintStatistics(out);
    EXPECT_NE(out.Text().find("block allocator: 0 bytes"), std::string::npos);
}

TEST(LifoTest, OutOfOrderFreesWaitForTheBlocksAboveAndPagesAreCollected)
{
    SystemBlockAllocator blocks;
    CheckingMemorySystem system(blocks);
    MemoryRouter* router = system.InitThread();
    Allocator& lifo = router->Lifo();
    char* a = static_cast<char*>(lifo.Allocate(100));
    char* b = static_cast<char*>(lifo.Allocate(100));
    EXPECT_EQ(b - a, 112);
    lifo.Free(a, 100);  // out of order: kept
    char* c = static_cast<char*>(lifo.Allocate(16));
    EXPECT_EQ(c - b, 112);
    lifo.Free(c, 16);
    lifo.Free(b, 100);  // now a, b and c are all gone
    char* d = static_cast<char*>(lifo.Allocate(8));
    EXPECT_EQ(d, a);
    lifo.Free(d, 8);

    // Crossing pages, then a block too big for a page.
    std::vector<void*> held;
    for (int i = 0; i < 10; ++i)
        held.push_back(lifo.Allocate(10000));
    void* huge = lifo.Allocate(MemorySystem::kLifoPageSize);
    lifo.Free(huge, MemorySystem::kLifoPageSize);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        lifo.Free(*it, 10000);
    size_t before = system.LiveBlocks().size();
    EXPECT_GT(before, 1u);
    system.CollectThread(router);
    EXPECT_EQ(system.LiveBlocks().size(), 0u);
    system.QuitThread(router);
    EXPECT_TRUE(system.Shutdown().empty());
    EXPECT_EQ(system.FaultCount(), 0u);
}

}  // namespace
}  // namespace kit
