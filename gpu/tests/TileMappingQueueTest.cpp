#include "gpu/TileMappingQueue.h"

#include "host/gpu/Heap.h"
#include "host/gpu/testing/DeviceFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using host::gpu::TileRegionSize;
using host::gpu::TiledResourceCoordinate;

// A reserved buffer, a tile heap and the queue over the fixture's direct queue and fence.
class TileMappingQueueTest : public host::gpu::testing::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        resource = MakeResource(BufferDesc(1 << 20));
        host::gpu::HeapDesc heapDesc;
        heapDesc.sizeInBytes = 1 << 20;
        ASSERT_EQ(device->CreateHeap(heapDesc, &heap), host::gpu::kOk);
        Keep(heap);
        queue = std::make_unique<TileMappingQueue>(direct, fence);
    }
    void TearDown() override
    {
        queue.reset();
        DeviceFixture::TearDown();
    }

    // A mapping of `tiles` tiles in one range.
    TileMappingArguments OneRange(const uint32_t* tiles)
    {
        TileMappingArguments arguments;
        arguments.resource = resource;
        arguments.heap = heap;
        arguments.rangeCount = 1;
        arguments.rangeTileCounts = tiles;
        return arguments;
    }

    static bool WaitUntil(const std::function<bool()>& done)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    host::gpu::Resource* resource = nullptr;
    host::gpu::Heap* heap = nullptr;
    std::unique_ptr<TileMappingQueue> queue;
};

TEST_F(TileMappingQueueTest, ArraysUpToTheInlineRoomNeedNoMemoryOfTheirOwn)
{
    // Allocations refused: what fits the slot still queues, the rest is issued at once.
    queue->SetArgumentMemoryLimit(1);
    TiledResourceCoordinate coordinates[6];
    TileRegionSize sizes[6];
    for (TileRegionSize& size : sizes)
        size.numTiles = 2;
    TileMappingArguments arguments;
    arguments.resource = resource;
    arguments.heap = heap;
    arguments.regionCount = 5;  // 160 bytes
    arguments.coordinates = coordinates;
    arguments.sizes = sizes;
    queue->Push(arguments, 1);
    EXPECT_EQ(queue->QueuedCount(), 1u);
    EXPECT_EQ(queue->SynchronousCount(), 0u);

    arguments.regionCount = 6;  // 192 bytes
    queue->Push(arguments, 2);
    EXPECT_EQ(queue->SynchronousCount(), 1u);
    // The queued request went first, so the fence rose through 1 to 2.
    EXPECT_EQ(queue->QueuedCount(), 0u);
    EXPECT_EQ(fence->GetCompletedValue(), 2u);
    EXPECT_EQ(resource->TileMappingCount(), 2u);
    EXPECT_EQ(resource->MappedTileCount(), 22u);
}

TEST_F(TileMappingQueueTest, TheWorkerIssuesEachMappingAndSignalsItsValue)
{
    ASSERT_TRUE(queue->Start());
    const uint32_t flags[3] = {0, host::gpu::kTileRangeSkip, 0};
    const uint32_t offsets[3] = {0, 4, 8};
    const uint32_t counts[3] = {3, 5, 7};
    for (uint64_t value = 1; value <= 100; ++value) {
        TileMappingArguments arguments = OneRange(counts);
        arguments.rangeCount = 3;
        arguments.rangeFlags = flags;
        arguments.heapRangeStartOffsets = offsets;
        queue->Push(arguments, value);
    }
    ASSERT_TRUE(WaitUntil([&] { return fence->GetCompletedValue() == 100; }));
    EXPECT_EQ(resource->TileMappingCount(), 100u);
    EXPECT_EQ(resource->MappedTileCount(), 1000u);  // the skipped range maps nothing
    // The references are let go once the GPU is past the mappings.
    EXPECT_TRUE(WaitUntil([&] { return resource->References() == 1 && heap->References() == 1; }));
    queue->Stop();
    EXPECT_EQ(queue->IssuedCount(), 100u);
}

TEST_F(TileMappingQueueTest, AProducerMeetingAFullRingWaitsUntilASlotFrees)
{
    const uint32_t one = 1;
    for (uint64_t value = 1; value <= 1024; ++value)
        queue->Push(OneRange(&one), value);
    EXPECT_EQ(queue->QueuedCount(), 1024u);

    std::atomic<bool> pushed{false};
    std::thread producer([&] {
        queue->Push(OneRange(&one), 1025);
        pushed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(pushed.load());
    ASSERT_TRUE(queue->Start());
    producer.join();
    EXPECT_TRUE(WaitUntil([&] { return fence->GetCompletedValue() == 1025; }));
    EXPECT_EQ(resource->TileMappingCount(), 1025u);
}

TEST_F(TileMappingQueueTest, ValuesPushedFromManyThreadsAreSignalledInIncreasingOrder)
{
    ASSERT_TRUE(queue->Start());
    // A watcher that sees the fence go down would have seen a mapping reported before an earlier one.
    std::atomic<bool> watching{true};
    std::atomic<bool> wentDown{false};
    std::thread watcher([&] {
        uint64_t last = 0;
        while (watching) {
            const uint64_t now = fence->GetCompletedValue();
            if (now < last)
                wentDown = true;
            last = now;
        }
    });
    // Values are handed out and queued under one lock, as the device does.
    std::mutex submit;
    uint64_t counter = 0;
    std::vector<std::thread> producers;
    const uint32_t one = 1;
    for (uint32_t p = 0; p < 4; ++p) {
        producers.emplace_back([&] {
            for (uint32_t i = 0; i < 500; ++i) {
                std::lock_guard<std::mutex> lock(submit);
                queue->Push(OneRange(&one), ++counter);
            }
        });
    }
    for (std::thread& producer : producers)
        producer.join();
    EXPECT_TRUE(WaitUntil([&] { return fence->GetCompletedValue() == 2000; }));
    watching = false;
    watcher.join();
    EXPECT_FALSE(wentDown.load());
    EXPECT_EQ(resource->TileMappingCount(), 2000u);
}

TEST_F(TileMappingQueueTest, DrainingFreesWhatIsStillQueued)
{
    TiledResourceCoordinate coordinates[8];
    TileRegionSize sizes[8];
    TileMappingArguments large;
    large.resource = resource;
    large.heap = heap;
    large.regionCount = 8;
    large.coordinates = coordinates;
    large.sizes = sizes;
    queue->Push(large, 1);
    const uint32_t one = 1;
    queue->Push(OneRange(&one), 2);
    EXPECT_EQ(resource->References(), 3u);
    EXPECT_EQ(heap->References(), 3u);
    queue->Drain();
    EXPECT_EQ(queue->QueuedCount(), 0u);
    EXPECT_EQ(resource->References(), 1u);
    EXPECT_EQ(heap->References(), 1u);
    EXPECT_EQ(resource->TileMappingCount(), 0u);
}

TEST_F(TileMappingQueueTest, ARequestWithoutResourceOrHeapIsDropped)
{
    const uint32_t one = 1;
    TileMappingArguments arguments = OneRange(&one);
    arguments.resource = nullptr;
    queue->Push(arguments, 1);
    arguments = OneRange(&one);
    arguments.heap = nullptr;
    queue->Push(arguments, 1);
    EXPECT_EQ(queue->QueuedCount(), 0u);
    EXPECT_EQ(queue->SynchronousCount(), 0u);
}

}  // namespace
