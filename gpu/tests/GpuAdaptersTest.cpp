#include "gpu/GpuAdapters.h"

#include "host/gpu/Device.h"
#include "host/gpu/SystemProfile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

host::gpu::AdapterProfile MakeAdapter(const char* description, uint32_t vendor, uint32_t device, uint64_t luid)
{
    host::gpu::AdapterProfile adapter;
    adapter.description = description;
    adapter.vendorId = vendor;
    adapter.deviceId = device;
    adapter.luid = luid;
    return adapter;
}

class GpuAdaptersTest : public testing::Test {
protected:
    void SetUp() override { host::gpu::ResetSystemProfile(); }
    void TearDown() override { host::gpu::ResetSystemProfile(); }

    host::gpu::SystemProfile& System() { return host::gpu::EditSystemProfile(); }
    // The machine's adapters, in the factory's plain order.
    void SetAdapters(std::vector<host::gpu::AdapterProfile> adapters, std::vector<uint32_t> preference = {})
    {
        System().adapters = std::move(adapters);
        System().highPerformanceOrder = std::move(preference);
    }
    // Enumerates, takes the only adapter and asks for the driver's verdict.
    Result VerdictFor(const host::gpu::AdapterProfile& adapter, const char* profileName = nullptr)
    {
        SetAdapters({adapter});
        EXPECT_TRUE(adapters.EnumerateAdapters());
        uint32_t level = 0;
        EXPECT_TRUE(adapters.SelectAdapter(adapters.List().front().adapterKey, 0, false, &level));
        return adapters.CheckDriver(profileName);
    }

    GpuAdapters adapters;
};

TEST_F(GpuAdaptersTest, OnlySoftwareOrBasicRenderAdaptersGiveAnEmptyList)
{
    host::gpu::AdapterProfile software = MakeAdapter("Software rasteriser", 0x1F3A, 2, 5);
    software.softwareAdapter = true;
    SetAdapters({MakeAdapter("Basic Render Driver", kVendorBasicRender, kDeviceBasicRender, 4), software});
    EXPECT_FALSE(adapters.EnumerateAdapters());
    EXPECT_TRUE(adapters.List().empty());
    uint32_t level = 0;
    EXPECT_FALSE(adapters.SelectAdapter(0, 0, false, &level));
}

TEST_F(GpuAdaptersTest, AdaptersAreListedByPreferenceWithTheLevelTheyPassAt)
{
    host::gpu::AdapterProfile integrated = MakeAdapter("Integrated", kVendorIntel, 0x46A6, 0x11);
    integrated.maxFeatureLevel = kFeatureLevel12_1;
    host::gpu::AdapterProfile discrete = MakeAdapter("Discrete", kVendorNvidia, 0x2684, 0x22);
    host::gpu::AdapterProfile old = MakeAdapter("Old", kVendorAmd, 0x67DF, 0x33);
    old.features.tiledResourcesTier = 1;
    host::gpu::AdapterProfile tooOld = MakeAdapter("Too old", kVendorAmd, 0x6798, 0x44);
    tooOld.maxFeatureLevel = 0xB100;
    SetAdapters({integrated, discrete, old, tooOld}, {1, 0, 2, 3});

    ASSERT_TRUE(adapters.EnumerateAdapters());
    const std::vector<GpuAdapterInfo>& list = adapters.List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].description, "Discrete");
    EXPECT_EQ(list[0].featureLevel, kFeatureLevel12_2);
    EXPECT_EQ(list[0].luid, 0x22u);
    EXPECT_EQ(list[0].vendorId, kVendorNvidia);
    // The key's index is the plain order's, its hash that of the description and ids.
    EXPECT_EQ(list[0].adapterKey, ComputeAdapterKey(1, discrete));
    EXPECT_EQ(list[0].adapterKey >> 32, 1u);
    EXPECT_EQ(list[1].description, "Integrated");
    EXPECT_EQ(list[1].featureLevel, kFeatureLevel12_1);
    EXPECT_EQ(list[1].adapterKey >> 32, 0u);
}

TEST_F(GpuAdaptersTest, AdapterKeysHashTheDescriptionAndTheIds)
{
    const host::gpu::AdapterProfile adapter = MakeAdapter("Discrete", kVendorNvidia, 0x2684, 1);
    host::gpu::AdapterProfile other = adapter;
    other.revision = 2;
    host::gpu::AdapterProfile renamed = adapter;
    renamed.description = "Discrete ";
    EXPECT_NE(ComputeAdapterKey(0, adapter), ComputeAdapterKey(0, other));
    EXPECT_NE(ComputeAdapterKey(0, adapter), ComputeAdapterKey(0, renamed));
    EXPECT_EQ(ComputeAdapterKey(3, adapter), (uint64_t{3} << 32) + static_cast<uint32_t>(ComputeAdapterKey(0, adapter)));
}

TEST_F(GpuAdaptersTest, AStoredKeyThatMatchesNoEntrySelectsTheFirst)
{
    SetAdapters({MakeAdapter("A", kVendorIntel, 1, 0x11), MakeAdapter("B", kVendorAmd, 2, 0x22)}, {1, 0});
    ASSERT_TRUE(adapters.EnumerateAdapters());
    const uint64_t keyA = adapters.List()[1].adapterKey;
    uint32_t level = 0;

    ASSERT_TRUE(adapters.SelectAdapter(keyA, 0, false, &level));
    EXPECT_EQ(adapters.Luid(), 0x11u);
    EXPECT_EQ(level, kFeatureLevel12_2);
    EXPECT_TRUE(adapters.TearingSupported());

    // Another index with A's hash, and A's index with another hash: both are no entry.
    for (uint64_t key : {keyA + (uint64_t{1} << 32), keyA ^ 1u, uint64_t{0}}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(adapters.SelectAdapter(key, 0, false, &level));
        EXPECT_EQ(adapters.Luid(), 0x22u);
        EXPECT_EQ(adapters.AdapterKey(), adapters.List()[0].adapterKey);
    }
}

TEST_F(GpuAdaptersTest, AFactoryThatCannotBeMadeIsReportedAndSelectsNothing)
{
    static int32_t reported = 0;
    adapters.SetErrorReport([](void*, int32_t hresult) { reported = hresult; }, nullptr);
    ASSERT_TRUE(adapters.EnumerateAdapters());
    System().factoryCreateFails = true;
    uint32_t level = 0;
    EXPECT_FALSE(adapters.SelectAdapter(adapters.List()[0].adapterKey, 0, false, &level));
    EXPECT_EQ(level, kFeatureLevelNoAdapter);
    EXPECT_LT(reported, 0);
    reported = 0;
    EXPECT_FALSE(adapters.EnumerateAdapters());
    EXPECT_LT(reported, 0);
}

TEST_F(GpuAdaptersTest, WhenTheAdaptersChangeTheStartUpListIsKeptAndTheKeyIndexIsTaken)
{
    SetAdapters({MakeAdapter("A", kVendorIntel, 1, 0x11), MakeAdapter("B", kVendorAmd, 2, 0x22)});
    ASSERT_TRUE(adapters.EnumerateAdapters());
    uint32_t level = 0;
    ASSERT_TRUE(adapters.SelectAdapter(adapters.List()[1].adapterKey, 0, false, &level));
    EXPECT_EQ(adapters.Luid(), 0x22u);
    ASSERT_NE(adapters.GetFactory(), nullptr);
    EXPECT_TRUE(adapters.GetFactory()->IsCurrent());

    // A third adapter appears in front: the factory is no longer current.
    SetAdapters({MakeAdapter("C", kVendorNvidia, 3, 0x33), MakeAdapter("A", kVendorIntel, 1, 0x11),
                 MakeAdapter("B", kVendorAmd, 2, 0x22)});
    host::gpu::SignalAdaptersChanged();
    EXPECT_FALSE(adapters.GetFactory()->IsCurrent());
    EXPECT_TRUE(adapters.AdaptersChanged());

    adapters.ReleaseFactory();
    ASSERT_TRUE(adapters.SelectAdapter(adapters.List()[1].adapterKey, 0, false, &level));
    EXPECT_EQ(adapters.List().size(), 2u);
    EXPECT_TRUE(adapters.GetFactory()->IsCurrent());
    // Index 1 of the new plain order is A now.
    EXPECT_EQ(adapters.Adapter().Luid(), 0x11u);
}

TEST_F(GpuAdaptersTest, CapabilityBitsFollowTheDevicesFeatures)
{
    struct Case {
        const char* name;
        void (*edit)(host::gpu::FeatureSupport&);
        bool meets;
        uint32_t bits;
    };
    const Case cases[] = {
        {"everything", [](host::gpu::FeatureSupport&) {}, true, 0x37},
        {"conservative raster tier 1", [](host::gpu::FeatureSupport& f) { f.conservativeRasterizationTier = 1; }, true, 0x35},
        {"shading rate tier 1", [](host::gpu::FeatureSupport& f) { f.variableShadingRateTier = 1; }, true, 0x17},
        {"no shading rate", [](host::gpu::FeatureSupport& f) { f.variableShadingRateTier = 0; }, true, 0x07},
        {"three-channel textures 2D only", [](host::gpu::FeatureSupport& f) { f.threeChannel32AllDimensions = false; }, true, 0x33},
        {"one depth-stencil plane", [](host::gpu::FeatureSupport& f) { f.depthStencilPlanes = false; }, false, 0},
        {"no typed UAV loads", [](host::gpu::FeatureSupport& f) { f.typedUavLoadsAndStores = false; }, false, 0},
        {"tiled resources tier 1", [](host::gpu::FeatureSupport& f) { f.tiledResourcesTier = 1; }, false, 0},
        {"resource binding tier 2", [](host::gpu::FeatureSupport& f) { f.resourceBindingTier = 2; }, false, 0},
        {"no rasterizer-ordered views", [](host::gpu::FeatureSupport& f) { f.rasterizerOrderedViews = false; }, false, 0},
        {"no wave operations", [](host::gpu::FeatureSupport& f) { f.waveOps = false; }, false, 0},
        {"shader model 6.5", [](host::gpu::FeatureSupport& f) { f.highestShaderModel = 0x65; }, false, 0},
        {"shader model 6.6", [](host::gpu::FeatureSupport& f) { f.highestShaderModel = 0x66; }, true, 0x37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::gpu::AdapterProfile profile;
        c.edit(profile.features);
        profile.features.waveLaneCountMin = 16;
        profile.features.shadingRateImageTileSize = 8;
        host::gpu::Device* device = host::gpu::Device::Create(profile);
        ASSERT_NE(device, nullptr);
        GpuCapabilities capabilities;
        EXPECT_EQ(GpuAdapters::CheckCapabilities(*device, false, &capabilities), c.meets);
        if (c.meets) {
            EXPECT_EQ(capabilities.bits, c.bits);
            EXPECT_EQ(capabilities.waveLaneCountMin, 16u);
            EXPECT_EQ(capabilities.waveLaneCountMax, 64u);
            EXPECT_EQ(capabilities.shadingRateTileSize, 8u);
            EXPECT_TRUE(GpuAdapters::CheckCapabilities(*device, true, &capabilities));
            EXPECT_EQ(capabilities.bits, c.bits | kCapabilityFrameGeneration);
        }
        device->Release();
    }
}

TEST_F(GpuAdaptersTest, DriverVerdicts)
{
    struct Case {
        const char* name;
        uint32_t vendor;
        void (*edit)(host::gpu::SystemProfile&, host::gpu::AdapterProfile&);
        const char* profileName;
        Result verdict;
    };
    using S = host::gpu::SystemProfile;
    using A = host::gpu::AdapterProfile;
    const Case cases[] = {
        {"NVIDIA 560.70", kVendorNvidia, [](S& s, A&) { s.nvidia.driverVersion = 56070; }, nullptr, 1},
        {"NVIDIA 560.81", kVendorNvidia, [](S& s, A&) { s.nvidia.driverVersion = 56081; }, nullptr, 0},
        {"NVIDIA 556.12", kVendorNvidia, [](S& s, A&) { s.nvidia.driverVersion = 55612; }, nullptr, 0},
        {"NVIDIA 556.11", kVendorNvidia, [](S& s, A&) { s.nvidia.driverVersion = 55611; }, nullptr, 1},
        {"NVIDIA interface fails", kVendorNvidia, [](S& s, A&) { s.nvidia.initializeStatus = -1; }, nullptr,
         kResultNvidiaDriverFailed},
        {"NVIDIA version unreadable", kVendorNvidia, [](S& s, A&) { s.nvidia.driverVersionStatus = -5; }, nullptr,
         kResultNvidiaDriverFailed},
        {"NVIDIA profile missing", kVendorNvidia, [](S& s, A&) { s.nvidia.profileQueryStatus = -163; }, "game.exe", 1},
        {"NVIDIA profile not asked", kVendorNvidia, [](S& s, A&) { s.nvidia.profileQueryStatus = -163; }, nullptr, 0},
        {"NVIDIA profile query fails", kVendorNvidia, [](S& s, A&) { s.nvidia.profileQueryStatus = -3; }, "game.exe",
         kResultNvidiaDriverFailed},
        {"AMD legacy driver", kVendorAmd, [](S& s, A&) { s.amd.initializeResult = 5; }, nullptr, 1},
        {"AMD no driver", kVendorAmd, [](S& s, A&) { s.amd.initializeResult = 6; }, nullptr, 1},
        {"AMD services fail", kVendorAmd, [](S& s, A&) { s.amd.initializeResult = 2; }, nullptr, kResultAmdServicesFailed},
        {"AMD 24.6.0", kVendorAmd,
         [](S& s, A&) {
             s.amd.softwareVersion[1] = 6;
             s.amd.softwareVersion[2] = 0;
         },
         nullptr, 1},
        {"AMD 23.12.1", kVendorAmd,
         [](S& s, A&) {
             s.amd.softwareVersion[0] = 23;
             s.amd.softwareVersion[1] = 12;
         },
         nullptr, 1},
        {"AMD 24.6.1", kVendorAmd,
         [](S& s, A&) {
             s.amd.softwareVersion[1] = 6;
             s.amd.softwareVersion[2] = 1;
         },
         nullptr, 0},
        {"Intel 31.0.101.5590", kVendorIntel,
         [](S&, A& a) { a.userModeDriverVersion = (int64_t{31} << 48) | (int64_t{101} << 16) | 5590; }, nullptr, 0},
        {"Intel 31.0.101.5534", kVendorIntel,
         [](S&, A& a) { a.userModeDriverVersion = (int64_t{31} << 48) | (int64_t{101} << 16) | 5534; }, nullptr, 1},
        {"Intel 32.0.101.1", kVendorIntel,
         [](S&, A& a) { a.userModeDriverVersion = (int64_t{32} << 48) | (int64_t{101} << 16) | 1; }, nullptr, 0},
        {"Intel version unreadable", kVendorIntel,
         [](S&, A& a) { a.userModeDriverVersionResult = host::gpu::kUnsupported; }, nullptr, ResultCode(0x96100001)},
        {"other vendor", 0x1F3A, [](S& s, A&) { s.nvidia.initializeStatus = -1; }, "game.exe", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::gpu::ResetSystemProfile();
        host::gpu::AdapterProfile adapter = MakeAdapter(c.name, c.vendor, 0x1234, 0x77);
        c.edit(System(), adapter);
        EXPECT_EQ(VerdictFor(adapter, c.profileName), c.verdict);
        EXPECT_EQ(adapters.VendorId(), c.vendor);
        EXPECT_EQ(adapters.DeviceId(), 0x1234u);
        adapters.ReleaseVendorInterfaces();
    }
}

TEST_F(GpuAdaptersTest, WithoutAnAdapterTheDriverCannotBeChecked)
{
    EXPECT_EQ(adapters.CheckDriver(nullptr), ResultCode(0x96100001));
}

TEST_F(GpuAdaptersTest, ThroughputEstimates)
{
    host::gpu::NvidiaDriverProfile::LogicalGpu other;
    other.adapterLuid = 0x99;
    other.coreCount = 1;
    other.baseClockKHz = 1;
    host::gpu::NvidiaDriverProfile::LogicalGpu broken;
    broken.adapterLuid = 0x77;
    broken.infoStatus = -1;
    host::gpu::NvidiaDriverProfile::LogicalGpu ours;
    ours.adapterLuid = 0x77;
    ours.coreCount = 10240;
    ours.baseClockKHz = 1230000;
    ours.boostClockKHz = 1710000;
    System().nvidia.logicalGpus = {other, broken, ours};
    ASSERT_EQ(VerdictFor(MakeAdapter("N", kVendorNvidia, 0x2684, 0x77)), 0);
    adapters.EstimateThroughput(false);
    EXPECT_NEAR(adapters.ThroughputEstimate(), 10240.0 * 1710000 * 2 / 1e9, 1e-3);
    System().nvidia.logicalGpus.back().boostClockKHz = 0;
    adapters.EstimateThroughput(false);
    EXPECT_NEAR(adapters.ThroughputEstimate(), 10240.0 * 1230000 * 2 / 1e9, 1e-3);
    System().nvidia.logicalGpus.back().coreCountStatus = -1;
    adapters.EstimateThroughput(false);
    EXPECT_EQ(adapters.ThroughputEstimate(), 0.0f);
    adapters.EstimateThroughput(true);
    EXPECT_FLOAT_EQ(adapters.ThroughputEstimate(), 1.6384f);

    host::gpu::ResetSystemProfile();
    System().amd.gpus = {{0x1111, 3.0}, {0x73BF, 23.04}, {0x73BF, 1.0}};
    ASSERT_EQ(VerdictFor(MakeAdapter("R", kVendorAmd, 0x73BF, 0x78)), 0);
    adapters.EstimateThroughput(false);
    EXPECT_NEAR(adapters.ThroughputEstimate(), 23.04, 1e-4);
    adapters.ReleaseVendorInterfaces();

    host::gpu::ResetSystemProfile();
    System().intel.versions = {{1, 1, 0}, {2, 1, 3}, {1, 5, 5}, {2, 2, 3}};
    System().intel.euCount = 512;
    System().intel.maxFrequencyMhz = 2400;
    ASSERT_EQ(VerdictFor(MakeAdapter("I", kVendorIntel, 0x56A0, 0x79)), 0);
    adapters.EstimateThroughput(false);
    EXPECT_NEAR(adapters.ThroughputEstimate(), 512.0 * 2400 * 16 / 1e6, 1e-4);
    System().intel.libraryPresent = false;
    adapters.EstimateThroughput(false);
    EXPECT_EQ(adapters.ThroughputEstimate(), 0.0f);

    host::gpu::ResetSystemProfile();
    ASSERT_EQ(VerdictFor(MakeAdapter("S", 0x1F3A, 1, 0x80)), 0);
    adapters.EstimateThroughput(false);
    EXPECT_EQ(adapters.ThroughputEstimate(), 0.0f);
}

}  // namespace
