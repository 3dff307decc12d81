#include "gpu/state/BarrierBatch.h"
#include "gpu/state/ResourceStateTracker.h"
#include "host/gpu/DxgiFormat.h"
#include "host/gpu/testing/DeviceFixture.h"

#include <memory>

namespace {

using namespace host::gpu;
using host::gpu::testing::DeviceFixture;

constexpr uint32_t kAll = ResourceStateTracker::kAllSubresources;

// The barriers a list recorded, in order.
std::vector<ResourceBarrier> BarriersOf(const CommandList* list)
{
    const RecordedBatch batch = list->Snapshot();
    return batch.barriers;
}

class ResourceStateTrackerTest : public DeviceFixture {
protected:
    Resource* Texture(const char* name, uint16_t arraySize = 1)
    {
        return MakeResource(Texture2DDesc(8, 8, kFormatR8G8B8A8Unorm, 1, arraySize, kResourceFlagAllowRenderTarget),
                            HeapType::kDefault, kStateCommon, name);
    }

    std::unique_ptr<ResourceStateTracker> Track(Resource* resource, bool promotable = false)
    {
        auto tracker = std::make_unique<ResourceStateTracker>();
        EXPECT_TRUE(tracker->Initialize(resource, resource->SubresourceCount(), promotable));
        return tracker;
    }

    // Lists 0 .. workers: list 0 opens the frame, worker w records into list w + 1.
    std::vector<CommandList*> FrameLists(uint32_t workers)
    {
        std::vector<CommandList*> lists;
        for (uint32_t i = 0; i <= workers; ++i)
            lists.push_back(OpenList(CommandListType::kDirect, ("list " + std::to_string(i)).c_str()));
        return lists;
    }

    void Submit(const std::vector<CommandList*>& lists)
    {
        for (CommandList* list : lists)
            CloseAndExecute(direct, list);
        Finish(direct);
    }
};

TEST_F(ResourceStateTrackerTest, FirstUsesAreHandedToThePreviousWorkersList)
{
    Resource* texture = Texture("scene");
    auto tracker = Track(texture);
    std::vector<CommandList*> lists = FrameLists(3);
    BarrierBatch workers[3] = {{lists[1], 1}, {lists[2], 2}, {lists[3], 3}};

    // Worker 0 renders into it, worker 2 samples it.
    EXPECT_EQ(tracker->Transition(workers[0], kAll, kStateRenderTarget), 0u);
    EXPECT_EQ(tracker->Transition(workers[2], kAll, kStatePixelShaderResource), 0u);
    EXPECT_EQ(workers[0].Count(), 0u);
    EXPECT_EQ(workers[2].Count(), 0u);
    for (uint32_t w = 0; w < 3; ++w)
        workers[w].HandOff(lists[w]);

    const auto first = BarriersOf(lists[0]);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].stateBefore, kStateCommon);
    EXPECT_EQ(first[0].stateAfter, kStateRenderTarget);
    EXPECT_TRUE(BarriersOf(lists[1]).empty());
    const auto third = BarriersOf(lists[2]);  // the end of worker 1's list, not worker 2's own
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].stateBefore, kStateRenderTarget);
    EXPECT_EQ(third[0].stateAfter, kStatePixelShaderResource);
    EXPECT_TRUE(BarriersOf(lists[3]).empty());
    EXPECT_EQ(workers[2].PendingFirstUses(), 0u);
    Submit(lists);

    // Next frame starts from where worker 2 left it.
    tracker->BeginFrame();
    EXPECT_EQ(tracker->State(0, 0), kStatePixelShaderResource);
    EXPECT_EQ(tracker->TouchedMask(), 1u);
    std::vector<CommandList*> next = FrameLists(1);
    BarrierBatch worker(next[1], 1);
    tracker->Transition(worker, kAll, kStateRenderTarget);
    worker.HandOff(next[0]);
    ASSERT_EQ(BarriersOf(next[0]).size(), 1u);
    EXPECT_EQ(BarriersOf(next[0])[0].stateBefore, kStatePixelShaderResource);
    Submit(next);
}

TEST_F(ResourceStateTrackerTest, TwoReadRequestsCombineIntoOneBarrier)
{
    Resource* buffer = MakeResource(BufferDesc(256), HeapType::kDefault, kStateCommon, "vertices");
    auto tracker = Track(buffer);
    std::vector<CommandList*> lists = FrameLists(1);
    BarrierBatch batch(lists[1], 1);
    tracker->Transition(batch, kAll, kStateUnorderedAccess);  // first use
    EXPECT_EQ(tracker->Transition(batch, kAll, kStateVertexAndConstantBuffer), kStateUnorderedAccess);
    EXPECT_EQ(tracker->Transition(batch, kAll, kStatePixelShaderResource), kStateVertexAndConstantBuffer);
    ASSERT_EQ(batch.Count(), 1u);
    EXPECT_EQ(batch.Entry(0).stateBefore, kStateUnorderedAccess);
    EXPECT_EQ(batch.Entry(0).stateAfter, kStateVertexAndConstantBuffer | kStatePixelShaderResource);
    batch.Flush();
    batch.HandOff(lists[0]);
    Submit(lists);
}

TEST_F(ResourceStateTrackerTest, ATransitionBackToThePendingStateLeavesNoBarrier)
{
    Resource* texture = Texture("target");
    auto tracker = Track(texture);
    std::vector<CommandList*> lists = FrameLists(1);
    BarrierBatch batch(lists[1], 1);
    tracker->Transition(batch, kAll, kStateRenderTarget);
    EXPECT_EQ(tracker->Transition(batch, kAll, kStateCopySource), kStateRenderTarget);
    EXPECT_EQ(tracker->Transition(batch, kAll, kStateRenderTarget), kStateCopySource);
    EXPECT_EQ(batch.Count(), 1u);
    batch.Flush();
    EXPECT_TRUE(BarriersOf(lists[1]).empty());
    batch.HandOff(lists[0]);
    Submit(lists);
}

TEST_F(ResourceStateTrackerTest, TheThirtySecondTransitionFlushesTheBatch)
{
    std::vector<CommandList*> lists = FrameLists(1);
    BarrierBatch batch(lists[1], 1);
    std::vector<std::unique_ptr<ResourceStateTracker>> trackers;
    for (int i = 0; i < 33; ++i) {
        trackers.push_back(Track(Texture("t")));
        trackers.back()->Transition(batch, kAll, kStateRenderTarget);
        trackers.back()->Transition(batch, kAll, kStateCopySource);
    }
    EXPECT_EQ(batch.Count(), 1u);
    const auto sent = BarriersOf(lists[1]);
    EXPECT_EQ(sent.size(), 32u);
    EXPECT_EQ(lists[1]->RecordedCommandCount(), 1u);
    EXPECT_EQ(batch.LargestCount(), 32u);
    batch.Flush();
    batch.HandOff(lists[0]);
    Submit(lists);
}

TEST_F(ResourceStateTrackerTest, FrameBeginTakesTheLastWorkersSubresourceStates)
{
    Resource* texture = Texture("array", 2);
    auto tracker = Track(texture);
    std::vector<CommandList*> lists = FrameLists(2);
    BarrierBatch first(lists[1], 1);
    BarrierBatch second(lists[2], 2);
    tracker->Transition(first, kAll, kStateRenderTarget);
    tracker->Transition(second, kAll, kStateCopySource);
    // A read request on top of a read state combines with it.
    tracker->Transition(second, 1, kStatePixelShaderResource);
    second.Flush();
    constexpr uint32_t kBothReads = kStateCopySource | kStatePixelShaderResource;
    first.HandOff(lists[0]);
    second.HandOff(lists[1]);
    Submit(lists);
    tracker->BeginFrame();
    EXPECT_FALSE(tracker->IsUniform(0));
    EXPECT_EQ(tracker->State(0, 0), kStateCopySource);
    EXPECT_EQ(tracker->State(0, 1), kBothReads);
    for (uint32_t slot = 1; slot < ResourceStateTracker::kSlots; ++slot) {
        EXPECT_FALSE(tracker->IsUniform(slot));
        EXPECT_EQ(tracker->State(slot, 1), kBothReads);
    }
    // A frame nobody used it in keeps the states.
    tracker->BeginFrame();
    EXPECT_EQ(tracker->State(0, 1), kBothReads);
}

TEST_F(ResourceStateTrackerTest, PromotionNeedsNoBarrier)
{
    std::vector<CommandList*> lists = FrameLists(1);
    BarrierBatch batch(lists[1], 1);
    // A texture entering a shader-resource state from COMMON, and a buffer entering any state.
    auto texture = Track(Texture("sampled"));
    texture->Transition(batch, kAll, kStatePixelShaderResource);
    auto buffer = Track(MakeResource(BufferDesc(64), HeapType::kDefault, kStateCommon, "written"), true);
    buffer->Transition(batch, kAll, kStateUnorderedAccess);
    batch.HandOff(lists[0]);
    EXPECT_TRUE(BarriersOf(lists[0]).empty());
    // A render target cannot be promoted.
    auto target = Track(Texture("drawn"));
    target->Transition(batch, kAll, kStateRenderTarget);
    batch.HandOff(lists[0]);
    EXPECT_EQ(BarriersOf(lists[0]).size(), 1u);
    Submit(lists);
}

TEST_F(ResourceStateTrackerTest, SubresourcesMoveAloneAndTogether)
{
    Resource* texture = Texture("array", 3);
    auto tracker = Track(texture);
    std::vector<CommandList*> lists = FrameLists(1);
    BarrierBatch batch(lists[1], 1);
    tracker->Transition(batch, kAll, kStateRenderTarget);
    EXPECT_EQ(tracker->Transition(batch, 1, kStateCopySource), kStateRenderTarget);
    EXPECT_FALSE(tracker->IsUniform(1));
    EXPECT_EQ(tracker->State(1, 0), kStateRenderTarget);
    EXPECT_EQ(tracker->State(1, 1), kStateCopySource);
    // Bringing every subresource to one state flushes at once and makes the slot uniform again.
    EXPECT_EQ(tracker->Transition(batch, kAll, kStateRenderTarget), 0u);
    EXPECT_TRUE(tracker->IsUniform(1));
    EXPECT_EQ(batch.Count(), 0u);
    // Subresource 1's barrier went back to where it started and was dropped.
    EXPECT_TRUE(BarriersOf(lists[1]).empty());
    EXPECT_EQ(tracker->Transition(batch, 2, kStateCopySource), kStateRenderTarget);
    batch.Flush();
    const auto sent = BarriersOf(lists[1]);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].subresource, 2u);
    batch.HandOff(lists[0]);
    Submit(lists);
}

}  // namespace
