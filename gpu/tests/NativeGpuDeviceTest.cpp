#include "gpu/GameWindow.h"
#include "gpu/GpuDevice.h"
#include "gpu/tests/GpuDeviceFixture.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/CommandQueue.h"
#include "host/gpu/Device.h"
#include "host/gpu/FaultInjection.h"
#include "host/gpu/Fence.h"
#include "host/gpu/Scheduler.h"
#include "host/sync/Event.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

class NativeGpuDeviceTest : public GpuDeviceFixture {
protected:
    void TearDown() override
    {
        GpuDeviceFixture::TearDown();
        host::gpu::FaultsOfNextDevice().Clear();
    }
};

TEST_F(NativeGpuDeviceTest, TheThreeLevelsAreOneObject)
{
    EXPECT_TRUE(IsKindOf(&GpuDeviceBase::s_runtimeType, device));
    EXPECT_TRUE(IsKindOf(&NativeGpuDevice::s_runtimeType, device));
    EXPECT_EQ(device->GetRuntimeType(), &GpuDevice::s_runtimeType);
    const GpuDeviceBase* base = device;
    EXPECT_EQ(base->GetDefaultFrameRate(), GetDesktopRefreshRate());
}

TEST_F(NativeGpuDeviceTest, StartUpMakesQueuesListsFencesAndTimestamps)
{
    ASSERT_EQ(device->Initialize(GpuDeviceDesc()), 0);
    const host::gpu::CommandListType types[3] = {host::gpu::CommandListType::kDirect,
                                                 host::gpu::CommandListType::kCompute,
                                                 host::gpu::CommandListType::kCopy};
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_NE(device->GetQueue(i), nullptr);
        EXPECT_EQ(device->GetQueue(i)->GetDesc().type, types[i]);
    }
    for (uint32_t i = 0; i < 8; ++i) {
        ASSERT_NE(device->GetCommandList(i), nullptr);
        EXPECT_TRUE(device->GetCommandList(i)->IsClosed()) << i;
    }
    ASSERT_NE(device->GetFrameFence(), nullptr);
    EXPECT_EQ(device->GetFrameFence()->GetCompletedValue(), 0u);
    EXPECT_NE(device->GetTileMappingFence(), nullptr);
    EXPECT_EQ(device->GetNextFenceValue(), 2u);
    EXPECT_EQ(device->GetFrameNumber(), 0u);
    for (uint32_t worker = 0; worker < 7; ++worker) {
        ASSERT_NE(device->GetWorkerEvent(worker), nullptr);
        EXPECT_TRUE(device->GetWorkerEvent(worker)->IsManualReset());
        EXPECT_FALSE(device->GetWorkerEvent(worker)->IsSet());
    }
    EXPECT_NE(device->GetTimestampHeap(), nullptr);
    EXPECT_NE(device->GetTimestampSlots(), nullptr);
    EXPECT_TRUE(Reported().empty());
}

// Each native creation step, made to fail, ends start-up with its code; the platform's release
// afterwards copes with whatever was made (the sanitizer builds check it frees everything).
TEST_F(NativeGpuDeviceTest, AFailureAtEachCreationStepReturnsThatStepsCode)
{
    using host::gpu::CreateCall;
    struct Case {
        CreateCall call;
        uint32_t skip;
        Result expected;
        bool reported;  // the failed native call went to the error report
    } cases[] = {
        {CreateCall::kDevice, 0, kResultNativeDeviceFailed, false},
        {CreateCall::kAllocator, 0, kResultDeviceObjectNotCreated, false},
        {CreateCall::kCommandQueue, 0, kResultNativeDeviceFailed, true},
        {CreateCall::kCommandQueue, 2, kResultNativeDeviceFailed, true},
        {CreateCall::kCommandAllocator, 0, kResultNativeDeviceFailed, false},
        {CreateCall::kCommandAllocator, 15, kResultNativeDeviceFailed, false},
        {CreateCall::kCommandList, 0, kResultNativeDeviceFailed, true},
        {CreateCall::kCommandList, 7, kResultNativeDeviceFailed, true},
        {CreateCall::kFence, 0, kResultNativeDeviceFailed, true},
        {CreateCall::kFence, 1, kResultNativeDeviceFailed, true},
        {CreateCall::kQueryHeap, 0, kResultNativeDeviceFailed, true},
        {CreateCall::kAllocatorResource, 0, kResultNativeDeviceFailed, true},
        // The streaming manager's zero texture.
        {CreateCall::kReservedResource, 0, kResultDeviceObjectNotCreated, true},
        // The upload ring's GPU twins (after the upload page of the zero tile, which start-up
        // does without): without them there is no ring and no start-up.
        {CreateCall::kAllocatorResource, 2, kResultDeviceNoMemory, true},
        {CreateCall::kAllocatorResource, 3, kResultDeviceNoMemory, true},
    };
    for (const Case& c : cases) {
        Reported().clear();
        host::gpu::FaultsOfNextDevice().FailCreate(c.call, host::gpu::kOutOfMemory, c.skip);
        EXPECT_EQ(device->Initialize(GpuDeviceDesc()), c.expected) << int(c.call) << " skip " << c.skip;
        EXPECT_EQ(Reported(), c.reported ? std::vector<int32_t>{host::gpu::kOutOfMemory} : std::vector<int32_t>{})
            << int(c.call) << " skip " << c.skip;
        host::gpu::Device* native = device->GetNativeDevice();
        if (native != nullptr)
            native->AddRef();
        device->Shutdown();
        device->ReleaseNativeDevice();
        EXPECT_EQ(device->GetNativeDevice(), nullptr);
        EXPECT_EQ(device->GetQueue(0), nullptr);
        EXPECT_EQ(device->GetCommandList(0), nullptr);
        if (native != nullptr) {
            EXPECT_EQ(native->LiveObjectCount(), 0u) << int(c.call) << " skip " << c.skip;
            native->Release();
        }
        host::gpu::FaultsOfNextDevice().Clear();
    }
    // Nothing left over: the next start-up succeeds.
    EXPECT_EQ(device->Initialize(GpuDeviceDesc()), 0);
}

TEST_F(NativeGpuDeviceTest, WaitForIdleWaitsForEveryQueue)
{
    ASSERT_EQ(device->Initialize(GpuDeviceDesc()), 0);
    host::gpu::Scheduler& scheduler = device->GetNativeDevice()->GetScheduler();
    scheduler.SetLag(std::chrono::milliseconds(5));
    device->WaitForIdle();
    // Three signals, each awaited before the next.
    EXPECT_EQ(device->GetNextFenceValue(), 5u);
    EXPECT_EQ(device->GetFrameFence()->GetCompletedValue(), 4u);
    scheduler.SetLag(std::chrono::microseconds(0));
    EXPECT_TRUE(Reported().empty());
}

TEST_F(NativeGpuDeviceTest, WaitForFenceReturnsAtOnceWhenThereIsNothingToWaitFor)
{
    ASSERT_EQ(device->Initialize(GpuDeviceDesc()), 0);
    host::gpu::Fence* fence = device->GetFrameFence();
    host::Event event(false, false);
    device->WaitForFence(nullptr, &event, 10);
    device->WaitForFence(fence, nullptr, 10);
    fence->Signal(7);
    device->WaitForFence(fence, &event, 7);
    device->WaitForFence(fence, &event, 3);
    EXPECT_FALSE(event.IsSet());
    EXPECT_TRUE(Reported().empty());
}

TEST_F(NativeGpuDeviceTest, ResetCommandListReopensTheListOnItsParityAllocator)
{
    ASSERT_EQ(device->Initialize(GpuDeviceDesc()), 0);
    host::gpu::CommandList* list = device->GetCommandList(3);
    ASSERT_TRUE(list->IsClosed());
    device->ResetCommandList(3);
    EXPECT_FALSE(list->IsClosed());
    EXPECT_EQ(list->Close(), host::gpu::kOk);
    device->ResetCommandList(8);  // no such list: nothing happens
    EXPECT_TRUE(Reported().empty());
}

TEST_F(NativeGpuDeviceTest, APendingWindowIsListedOnce)
{
    GameWindow* window = CreateGameWindow(MakeGameWindowDesc(GpuDeviceDesc()));
    ASSERT_NE(window, nullptr);
    device->AddPendingEvent(window);
    device->AddPendingEvent(window);
    device->AddPendingEvent(nullptr);
    EXPECT_EQ(device->PendingWindowCount(), 1u);
    window->Release();
}

}  // namespace
