#include "gpu/commands/CommandMemory.h"
#include "gpu/GpuDevice.h"
#include "gpu/tests/GpuDeviceFixture.h"
#include "host/gpu/Device.h"
#include "host/gpu/DisplayConfiguration.h"
#include "host/thread/HostThread.h"
#include "platform/jobs/JobWorkerPool.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class GpuDeviceInitializeTest : public GpuDeviceFixture {};

TEST_F(GpuDeviceInitializeTest, TheDefaultDescriptionStartsAndShutdownLeavesNoNativeObject)
{
    ASSERT_EQ(device->Initialize(GpuDeviceDesc()), 0);
    host::gpu::Device* native = device->GetNativeDevice();
    ASSERT_NE(native, nullptr);
    EXPECT_NE(device->GetCommandMemory(), nullptr);
    EXPECT_EQ(device->GetCommandHalfSize(), 0x600000u);
    ASSERT_NE(device->GetUploadMemory(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(device->GetUploadMemory()) % 256, 0u);
    EXPECT_EQ(device->GetUploadSize(), 0xC00000u);
    EXPECT_EQ(device->GetRecorderCount(), 32u);
    EXPECT_EQ(device->GetRenderWorkerCount(), 7u);
    // 0/60 is kept: no limit.
    EXPECT_EQ(device->GetFrameRateNumerator(), 0u);
    EXPECT_EQ(device->GetFrameRateDenominator(), 60u);

    EXPECT_EQ(device->GetCommandMemoryState().CurrentHalf(), device->GetCommandMemory());
    device->BeginFrame();
    EXPECT_EQ(device->GetCommandMemoryState().CurrentHalf(), device->GetCommandMemory() + 0x600000);
    uint8_t* overflow = device->AllocateOverflowUpload(64);
    ASSERT_NE(overflow, nullptr);
    overflow[63] = 1;

    native->AddRef();
    device->Shutdown();
    device->ReleaseNativeDevice();
    EXPECT_EQ(device->GetNativeDevice(), nullptr);
    EXPECT_EQ(device->GetCommandMemory(), nullptr);
    EXPECT_EQ(native->LiveObjectCount(), 0u);
    native->Release();
}

TEST_F(GpuDeviceInitializeTest, DescriptionSettingsAreClampedAndCompleted)
{
    GpuDeviceDesc description;
    description.recorderCount = 40;
    description.frameRateNumerator = 0;
    description.frameRateDenominator = 0;
    host::gpu::SetDesktopVerticalRefresh(60);
    ASSERT_EQ(device->Initialize(description), 0);
    host::gpu::SetDesktopVerticalRefresh(host::gpu::kUseDesktop);
    EXPECT_EQ(device->GetRecorderCount(), 32u);
    EXPECT_EQ(device->GetFrameRateNumerator(), 60u);
    EXPECT_EQ(device->GetFrameRateDenominator(), 1u);
}

TEST_F(GpuDeviceInitializeTest, GraphicsApisOtherThanTheNativeOneAreRefused)
{
    struct Case {
        uint8_t api;
        Result expected;
    };
    // API 1 is unknown: refused before any native object exists. API 0 has no native device and
    // so no render worker context.
    for (const Case& c : {Case{1, kResultGraphicsApiUnknown}, Case{3, kResultGraphicsApiUnknown},
                          Case{0, kResultDeviceObjectNotCreated}}) {
        GpuDeviceDesc description;
        description.graphicsApi = c.api;
        EXPECT_EQ(device->Initialize(description), c.expected) << int(c.api);
        EXPECT_EQ(device->GetNativeDevice(), nullptr) << int(c.api);
        device->Shutdown();
        device->ReleaseNativeDevice();
    }
}

TEST_F(GpuDeviceInitializeTest, StartUpWithoutCommandOrUploadMemoryFails)
{
    struct Case {
        uint32_t commandSize;
        uint32_t uploadSize;
    };
    // A command block too small for two 16-byte halves, or an upload ring under 16 bytes, is none.
    for (const Case& c : {Case{16, 0xC00000}, Case{0, 0xC00000}, Case{0xC00000, 15}, Case{0xC00000, 0}}) {
        GpuDeviceDesc description;
        description.commandMemorySize = c.commandSize;
        description.uploadMemorySize = c.uploadSize;
        EXPECT_EQ(device->Initialize(description), kResultDeviceNoMemory) << c.commandSize << " " << c.uploadSize;
        device->Shutdown();
        device->ReleaseNativeDevice();
    }
}

TEST_F(GpuDeviceInitializeTest, MoreGeneralPoolWorkersThanRecordersLessOneIsRefused)
{
    JobWorkerPool pool;
    ASSERT_TRUE(pool.Start(host::kThreadPriorityNormal, 4, 0));
    device->SetGeneralJobPool(&pool);
    GpuDeviceDesc description;
    description.recorderCount = 4;
    EXPECT_EQ(device->Initialize(description), kResultDeviceObjectNotCreated);
    device->Shutdown();
    device->ReleaseNativeDevice();
    description.recorderCount = 5;
    EXPECT_EQ(device->Initialize(description), 0);
    device->SetGeneralJobPool(nullptr);
    pool.Stop();
}

std::vector<int32_t> g_fatalCodes;

TEST_F(GpuDeviceInitializeTest, DeviceErrorsEndWithAFailingCode)
{
    g_fatalCodes.clear();
    GpuDevice::SetFatalReport([](int32_t code) { g_fatalCodes.push_back(code); });
    ASSERT_EQ(device->Initialize(GpuDeviceDesc()), 0);

    device->ReportDeviceError(0);
    device->ReportDeviceError(1);
    EXPECT_TRUE(g_fatalCodes.empty());

    // Not removed: the call's own code, never success.
    device->ReportDeviceError(host::gpu::kInvalidArg);
    ASSERT_EQ(g_fatalCodes.size(), 1u);
    EXPECT_EQ(g_fatalCodes[0], host::gpu::kInvalidArg);

    constexpr int32_t kHung = static_cast<int32_t>(0x887A0006u);
    device->GetNativeDevice()->RemoveDevice(kHung);
    device->ReportDeviceError(host::gpu::kInvalidArg);
    ASSERT_EQ(g_fatalCodes.size(), 2u);
    EXPECT_EQ(g_fatalCodes[1], kHung);
}

}  // namespace
