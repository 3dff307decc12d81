#include "gpu/heap/CpuDescriptorPool.h"
#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/testing/DeviceFixture.h"

#include <set>
#include <thread>

namespace {

using namespace host::gpu;
using host::gpu::testing::DeviceFixture;

class HeapPagePoolTest : public DeviceFixture {};

TEST_F(HeapPagePoolTest, SlotSizesOtherThanOneOrTwoAreRefused)
{
    CpuDescriptorPool pool(device, DescriptorHeapType::kCbvSrvUav);
    EXPECT_EQ(pool.Allocate(3), -1);
    EXPECT_EQ(pool.Allocate(0), -1);
    EXPECT_EQ(pool.PageRecordCount(), 0u);
}

TEST_F(HeapPagePoolTest, PagesFillReleaseAndAreReused)
{
    const uint32_t liveBefore = device->LiveObjectCount();
    CpuDescriptorPool pool(device, DescriptorHeapType::kRtv);
    std::vector<int32_t> first;
    for (int i = 0; i < 64; ++i)
        first.push_back(pool.Allocate(1));
    EXPECT_EQ(first.front(), 0);
    EXPECT_EQ(first.back(), 63);
    const int32_t second = pool.Allocate(1);
    EXPECT_EQ(second, 64);  // page 1, slot 0
    EXPECT_EQ(pool.LivePageCount(), 2u);
    EXPECT_EQ(device->LiveObjectCount(), liveBefore + 2);

    // Freeing the last used slot of page 0 releases its heap.
    for (int32_t index : first)
        pool.Free(index);
    EXPECT_EQ(pool.LivePageCount(), 1u);
    EXPECT_EQ(device->LiveObjectCount(), liveBefore + 1);
    pool.Free(first[0]);  // already free: ignored
    pool.Free(-1);

    // Page 1 still has free slots; once it is full the next page reuses record 0.
    for (int i = 1; i < 64; ++i)
        EXPECT_EQ(pool.Allocate(1), 64 + i);
    EXPECT_EQ(pool.Allocate(1), 0);
    EXPECT_EQ(pool.PageRecordCount(), 2u);
}

TEST_F(HeapPagePoolTest, SlotsOfTwoLiveOnTheirOwnPagesAndHandlesStepByTwo)
{
    CpuDescriptorPool pool(device, DescriptorHeapType::kCbvSrvUav);
    const int32_t single = pool.Allocate(1);
    const int32_t pairA = pool.Allocate(2);
    const int32_t pairB = pool.Allocate(2);
    EXPECT_EQ(single, 0);
    EXPECT_EQ(pairA, 64);
    EXPECT_EQ(pairB, 65);
    const auto* heap = static_cast<DescriptorHeap*>(pool.PageHeap(1));
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(heap->GetDesc().numDescriptors, 128u);
    EXPECT_EQ(pool.GetCpuHandle(pairB).ptr, heap->GetCPUDescriptorHandleForHeapStart().ptr + 2 * pool.IncrementSize());
    device->CreateSampler({}, pool.GetCpuHandle(pairB));
    EXPECT_EQ(const_cast<DescriptorHeap*>(heap)->Record(2)->kind, ViewKind::kSampler);
}

TEST_F(HeapPagePoolTest, AHeapThatCannotBeCreatedGivesNoIndex)
{
    CpuDescriptorPool pool(device, DescriptorHeapType::kDsv);
    device->Faults().FailCreate(CreateCall::kDescriptorHeap);
    EXPECT_EQ(pool.Allocate(1), -1);
    EXPECT_EQ(pool.Allocate(1), 0);
}

TEST_F(HeapPagePoolTest, ThreadsAllocatingAndFreeingNeverShareASlot)
{
    CpuDescriptorPool pool(device, DescriptorHeapType::kCbvSrvUav);
    std::vector<std::vector<int32_t>> taken(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                taken[t].push_back(pool.Allocate(1 + (i & 1)));
                if (i % 3 == 0) {
                    pool.Free(taken[t].back());
                    taken[t].pop_back();
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    std::set<int32_t> all;
    for (const auto& indices : taken)
        for (int32_t index : indices) {
            EXPECT_GE(index, 0);
            EXPECT_TRUE(all.insert(index).second) << index;
        }
}

}  // namespace

#include "gpu/heap/LargePageDescriptorPool.h"

namespace {

using host::gpu::testing::DeviceFixture;

class LargePageDescriptorPoolTest : public DeviceFixture {};

TEST_F(LargePageDescriptorPoolTest, ListsRotateWithTheFrameAndPagesGoAtShutdown)
{
    const uint32_t before = device->LiveObjectCount();
    {
        LargePageDescriptorPool pool(device, host::gpu::DescriptorHeapType::kSampler);
        EXPECT_EQ(pool.CurrentList(), 0u);
        ASSERT_TRUE(pool.AddPage());
        for (uint32_t frame = 1; frame <= 4; ++frame) {
            pool.AdvanceFrame();
            EXPECT_EQ(pool.CurrentList(), frame % 3);
            EXPECT_EQ(pool.UsedDescriptors(), 0u);
        }
        ASSERT_TRUE(pool.AddPage());
        EXPECT_EQ(pool.PageCount(0), 1u);
        EXPECT_EQ(pool.PageCount(1), 1u);
        EXPECT_EQ(device->LiveObjectCount(), before + 2);
        device->Faults().FailCreate(host::gpu::CreateCall::kDescriptorHeap);
        EXPECT_FALSE(pool.AddPage());
    }
    EXPECT_EQ(device->LiveObjectCount(), before);
}

}  // namespace
