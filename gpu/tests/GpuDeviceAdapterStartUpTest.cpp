#include "gpu/GameWindow.h"
#include "gpu/GpuDevice.h"
#include "gpu/tests/GpuDeviceFixture.h"
#include "host/gpu/Device.h"
#include "host/gpu/SystemProfile.h"

#include <gtest/gtest.h>

namespace {

host::gpu::AdapterProfile MakeStartUpAdapter(const char* description, uint32_t vendor, uint64_t luid)
{
    host::gpu::AdapterProfile adapter;
    adapter.description = description;
    adapter.vendorId = vendor;
    adapter.luid = luid;
    return adapter;
}

// A device started on an edited machine profile, shut down in the platform's order afterwards.
class GpuDeviceAdapterStartUpTest : public GpuDeviceFixture {
protected:
    void SetUp() override
    {
        host::gpu::ResetSystemProfile();
        GpuDeviceFixture::SetUp();
    }
    void TearDown() override
    {
        GpuDeviceFixture::TearDown();
        host::gpu::ResetSystemProfile();
    }
    host::gpu::SystemProfile& System() { return host::gpu::EditSystemProfile(); }
};

TEST_F(GpuDeviceAdapterStartUpTest, OnlyASoftwareOrBasicAdapterMeansTheCardIsNotSupported)
{
    host::gpu::AdapterProfile software = MakeStartUpAdapter("Software", 0x1F3A, 2);
    software.softwareAdapter = true;
    host::gpu::AdapterProfile basic = MakeStartUpAdapter("Basic Render Driver", kVendorBasicRender, 3);
    basic.deviceId = kDeviceBasicRender;
    System().adapters = {software, basic};
    EXPECT_EQ(device->Initialize(GpuDeviceDesc()), kResultGraphicsCardNotSupported);
    EXPECT_EQ(device->GetNativeDevice(), nullptr);
}

TEST_F(GpuDeviceAdapterStartUpTest, AnOutdatedNvidiaDriverStartsWithTheWarningResult)
{
    System().adapters = {MakeStartUpAdapter("Discrete", kVendorNvidia, 0x42)};
    System().nvidia.driverVersion = 56070;
    host::gpu::NvidiaDriverProfile::LogicalGpu gpu;
    gpu.adapterLuid = 0x42;
    gpu.coreCount = 4096;
    gpu.baseClockKHz = 2000000;
    System().nvidia.logicalGpus = {gpu};
    EXPECT_EQ(device->Initialize(GpuDeviceDesc()), 1);
    ASSERT_NE(device->GetNativeDevice(), nullptr);
    EXPECT_EQ(device->GetAdapters().VendorId(), kVendorNvidia);
    EXPECT_NEAR(device->GetAdapters().ThroughputEstimate(), 4096.0 * 2000000 * 2 / 1e9, 1e-3);
    EXPECT_EQ(device->GetCapabilities().bits, 0x37u);
    EXPECT_EQ(device->GetFeatureLevel(), kFeatureLevel12_2);
}

TEST_F(GpuDeviceAdapterStartUpTest, AFailingDriverInterfaceMakesNoDevice)
{
    System().adapters = {MakeStartUpAdapter("Discrete", kVendorNvidia, 0x42)};
    System().nvidia.interfaceVersionStatus = -2;
    EXPECT_EQ(device->Initialize(GpuDeviceDesc()), kResultNvidiaDriverFailed);
    EXPECT_EQ(device->GetNativeDevice(), nullptr);
    // Without a device the refusal is the start-up's result, not a fatal device error.
    EXPECT_TRUE(Reported().empty());
}

TEST_F(GpuDeviceAdapterStartUpTest, WithTheAmdServicesTheExtensionMakesAndDestroysTheDevice)
{
    System().adapters = {MakeStartUpAdapter("Radeon", kVendorAmd, 0x42)};
    GpuDeviceDesc description;
    description.applicationName = "Probe";
    description.applicationVersion = 7;
    ASSERT_EQ(device->Initialize(description), 0);
    ASSERT_NE(device->GetNativeDevice(), nullptr);
    EXPECT_TRUE(device->GetAdapters().DeviceFromAmdExtension());
    const host::gpu::AmdServicesProfile& amd = host::gpu::GetSystemProfile().amd;
    EXPECT_EQ(amd.devicesCreated, 1u);
    EXPECT_EQ(amd.applicationName, "Probe");
    EXPECT_EQ(amd.applicationVersion, 7u);
    EXPECT_EQ(amd.engineName, "ORXAQZ5");
    EXPECT_EQ(amd.engineVersion, 1u);
    device->Shutdown();
    device->ReleaseNativeDevice();
    EXPECT_EQ(amd.devicesDestroyed, 1u);
    EXPECT_EQ(device->GetNativeDevice(), nullptr);
}

TEST_F(GpuDeviceAdapterStartUpTest, WithoutTheAmdServicesTheDeviceIsMadeDirectly)
{
    System().adapters = {MakeStartUpAdapter("Radeon", kVendorAmd, 0x42)};
    System().amd.initializeResult = 6;  // no AMD driver installed
    EXPECT_EQ(device->Initialize(GpuDeviceDesc()), 1);
    ASSERT_NE(device->GetNativeDevice(), nullptr);
    EXPECT_FALSE(device->GetAdapters().DeviceFromAmdExtension());
    EXPECT_EQ(host::gpu::GetSystemProfile().amd.devicesCreated, 0u);
}

TEST_F(GpuDeviceAdapterStartUpTest, TheAmdExtensionsRefusalMakesNoDevice)
{
    System().adapters = {MakeStartUpAdapter("Radeon", kVendorAmd, 0x42)};
    System().amd.createDeviceResult = host::gpu::kOutOfMemory;
    EXPECT_EQ(device->Initialize(GpuDeviceDesc()), kResultNativeDeviceFailed);
    EXPECT_EQ(device->GetNativeDevice(), nullptr);
    EXPECT_FALSE(device->GetAdapters().DeviceFromAmdExtension());
    EXPECT_EQ(host::gpu::GetSystemProfile().amd.devicesCreated, 0u);
}

TEST_F(GpuDeviceAdapterStartUpTest, AnAmdInformationRecordThatCannotBeHadStopsTheStartUp)
{
    System().adapters = {MakeStartUpAdapter("Radeon", kVendorAmd, 0x42)};
    System().amd.gpuInfoAllocationFails = true;
    EXPECT_EQ(device->Initialize(GpuDeviceDesc()), ResultCode(0x96100000));
    EXPECT_EQ(device->GetNativeDevice(), nullptr);
    EXPECT_FALSE(device->GetAdapters().HasAmdContext());
}

TEST_F(GpuDeviceAdapterStartUpTest, TheDeviceIsMadeOnTheAdapterOfTheStoredKey)
{
    host::gpu::AdapterProfile first = MakeStartUpAdapter("First", 0x1F3A, 0x11);
    host::gpu::AdapterProfile second = MakeStartUpAdapter("Second", 0x1F3A, 0x22);
    second.maxFeatureLevel = kFeatureLevel12_1;
    System().adapters = {first, second};
    GpuDeviceDesc description;
    description.adapterKey = ComputeAdapterKey(1, second);
    ASSERT_EQ(device->Initialize(description), 0);
    ASSERT_NE(device->GetNativeDevice(), nullptr);
    EXPECT_EQ(device->GetNativeDevice()->Profile().description, "Second");
    EXPECT_EQ(device->GetAdapters().Luid(), 0x22u);
    EXPECT_EQ(device->GetFeatureLevel(), kFeatureLevel12_1);
}

}  // namespace

namespace {

TEST_F(GpuDeviceAdapterStartUpTest, WhenTheAdaptersChangeAFrameEndTakesTheStoredKeysAdapterAgain)
{
    const host::gpu::AdapterProfile first = MakeStartUpAdapter("First", 0x1F3A, 0x11);
    const host::gpu::AdapterProfile second = MakeStartUpAdapter("Second", 0x1F3A, 0x22);
    System().adapters = {first, second};
    GpuDeviceDesc description;
    description.adapterKey = ComputeAdapterKey(1, second);
    ASSERT_EQ(device->Initialize(description), 0);
    EXPECT_EQ(device->GetAdapters().Luid(), 0x22u);
    device->BeginFrame();
    device->MidFrame();
    device->EndFrame();
    EXPECT_EQ(device->GetAdapters().Adapter().Luid(), 0x22u);

    // A third adapter appears first: the list made at start-up stays, the key's index now names
    // the first adapter.
    System().adapters = {MakeStartUpAdapter("Third", 0x1F3A, 0x33), first, second};
    host::gpu::SignalAdaptersChanged();
    EXPECT_TRUE(device->GetAdapters().AdaptersChanged());
    device->BeginFrame();
    device->MidFrame();
    device->EndFrame();
    EXPECT_FALSE(device->GetAdapters().AdaptersChanged());
    // The main window was hidden for the change and shown again afterwards.
    ASSERT_NE(device->GetMainWindow(), nullptr);
    EXPECT_EQ(device->GetMainWindow()->SavedShowCommand(), -1);
    EXPECT_EQ(device->GetAdapters().List().size(), 2u);
    EXPECT_EQ(device->GetAdapters().Adapter().Luid(), 0x11u);
}

}  // namespace

namespace {

TEST_F(GpuDeviceAdapterStartUpTest, TearingFollowsTheFactorysAnswer)
{
    for (bool tearing : {true, false}) {
        SCOPED_TRACE(tearing);
        System().tearingSupported = tearing;
        ASSERT_EQ(device->Initialize(GpuDeviceDesc()), 0);
        EXPECT_EQ(device->IsTearingSupported(), tearing);
        device->Shutdown();
        device->ReleaseNativeDevice();
    }
}

}  // namespace
