#include "host/gpu/testing/DeviceFixture.h"
#include "host/sync/Event.h"

#include <chrono>
#include <cstring>

namespace host::gpu {
namespace {

using testing::AnyErrorMentions;

class SchedulerTest : public testing::DeviceFixture {
protected:
    Fence* MakeFence(const char* name)
    {
        Fence* made = nullptr;
        EXPECT_EQ(device->CreateFence(0, 0, &made), kOk);
        made->SetName(name);
        return Keep(made);
    }

    CommandList* CopyList(CommandListType type, Resource* destination, Resource* source)
    {
        CommandList* list = OpenList(type);
        list->CopyBufferRegion(destination, 0, source, 0, destination->ByteSize());
        EXPECT_EQ(list->Close(), kOk);
        return list;
    }
};

TEST_F(SchedulerTest, SignalsAndWaitsOrderTheThreeQueues)
{
    Resource* a = MakeResource(BufferDesc(256), HeapType::kDefault, kStateCommon, "a");
    Resource* b = MakeResource(BufferDesc(256), HeapType::kDefault, kStateCommon, "b");
    Resource* c = MakeResource(BufferDesc(256), HeapType::kDefault, kStateCommon, "c");
    Resource* d = MakeResource(BufferDesc(256), HeapType::kDefault, kStateCommon, "d");
    std::memset(a->Bytes(), 0x5A, 256);
    Fence* start = MakeFence("start");
    Fence* copied = MakeFence("copied");
    Fence* computed = MakeFence("computed");

    // Submitted in the reverse of the order they must run in.
    direct->Wait(computed, 1);
    CommandList* third = CopyList(CommandListType::kDirect, d, c);
    direct->ExecuteCommandLists(1, &third);
    compute->Wait(copied, 1);
    CommandList* second = CopyList(CommandListType::kCompute, c, b);
    compute->ExecuteCommandLists(1, &second);
    compute->Signal(computed, 1);
    copy->Wait(start, 1);
    CommandList* first = CopyList(CommandListType::kCopy, b, a);
    copy->ExecuteCommandLists(1, &first);
    copy->Signal(copied, 1);

    EXPECT_EQ(copied->GetCompletedValue(), 0u);
    EXPECT_EQ(d->Bytes()[0], 0);
    start->Signal(1);  // from the CPU: everything can run now
    Finish(direct);
    EXPECT_EQ(copied->GetCompletedValue(), 1u);
    EXPECT_EQ(computed->GetCompletedValue(), 1u);
    EXPECT_EQ(d->Bytes()[255], 0x5A);
}

TEST_F(SchedulerTest, AnItemBehindAnUnmetWaitDoesNotRunEarly)
{
    Fence* gate = MakeFence("gate");
    Fence* after = MakeFence("after");
    direct->Wait(gate, 2);
    direct->Signal(after, 7);
    gate->Signal(1);
    EXPECT_EQ(after->GetCompletedValue(), 0u);
    gate->Signal(2);
    EXPECT_EQ(after->GetCompletedValue(), 7u);
}

TEST_F(SchedulerTest, EventsAreSetWhenTheirValueIsReached)
{
    host::Event event(true, false);
    EXPECT_EQ(fence->SetEventOnCompletion(3, &event), kOk);
    direct->Signal(fence, 2);
    EXPECT_FALSE(event.IsSet());
    direct->Signal(fence, 3);
    EXPECT_TRUE(event.IsSet());
    host::Event already(true, false);
    EXPECT_EQ(fence->SetEventOnCompletion(1, &already), kOk);
    EXPECT_TRUE(already.IsSet());
}

TEST_F(SchedulerTest, LagModeShowsAMissingWait)
{
    device->GetScheduler().SetLag(std::chrono::milliseconds(300));  // far longer than the test needs to look
    Resource* source = MakeResource(BufferDesc(64), HeapType::kUpload, kStateGenericRead, "source");
    Resource* target = MakeResource(BufferDesc(64), HeapType::kReadback, kStateCopyDest, "target");
    std::memset(source->Bytes(), 0x11, 64);
    CommandList* list = CopyList(CommandListType::kCopy, target, source);
    copy->ExecuteCommandLists(1, &list);
    // Without waiting for the queue the copy has not happened yet.
    EXPECT_EQ(target->Bytes()[0], 0);
    Finish(copy);
    EXPECT_EQ(target->Bytes()[0], 0x11);
}

TEST_F(SchedulerTest, LagModeReportsAResourceDestroyedWhileAQueuedListUsesIt)
{
    device->GetScheduler().SetLag(std::chrono::milliseconds(300));  // far longer than the test needs to look
    Resource* source = NewResource(BufferDesc(64), HeapType::kUpload, kStateGenericRead, "doomed");
    Resource* target = MakeResource(BufferDesc(64), HeapType::kReadback, kStateCopyDest, "target");
    std::memset(source->Bytes(), 0x22, 64);
    CommandList* list = CopyList(CommandListType::kCopy, target, source);
    copy->ExecuteCommandLists(1, &list);
    source->Release();
    Finish(copy);
    const auto errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(AnyErrorMentions(errors, "'doomed' destroyed while a queued command list uses it"));
    // The bytes stayed alive for the copy, and the resource is gone after it.
    EXPECT_EQ(target->Bytes()[63], 0x22);
}

TEST_F(SchedulerTest, WaitingForAValueAlreadyReachedReturnsAtOnce)
{
    // Waiting for a value already reached returns at once.
    fence->Signal(5);
    EXPECT_EQ(fence->SetEventOnCompletion(4, nullptr), kOk);
}

}  // namespace
}  // namespace host::gpu
