#include "gpu/GpuAdapters.h"
#include "gpu/GpuMonitors.h"
#include "gpu/names/Fnv1Hash.h"
#include "host/gpu/DisplayConfiguration.h"
#include "host/gpu/SystemProfile.h"

#include <gtest/gtest.h>

namespace {

using host::gpu::DisplayModeDesc;

// One adapter with two outputs: a monitor with its own name at 144 Hz, and one whose name is
// forced (so the display device's description stands in).
class GpuMonitorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::gpu::ResetSystemProfile();
        host::gpu::SystemProfile& system = host::gpu::EditSystemProfile();
        host::gpu::AdapterProfile adapter;
        adapter.description = "Display adapter";
        adapter.luid = 0x0000000500000007ull;
        host::gpu::OutputProfile first;
        first.deviceName = "\\\\.\\DISPLAY1";
        first.modes = {
            {1920, 1080, 60, 1, 28, 0, 0, false},   {1920, 1080, 144, 1, 28, 0, 0, true},
            {1280, 720, 60, 1, 28, 0, 2, false},    // scales: left out
            {1920, 1080, 60, 1, 24, 0, 0, false},   // 10-bit
            {2560, 1440, 120, 1, 24, 0, 0, false},  // 10-bit
        };
        host::gpu::OutputProfile second = first;
        second.deviceName = "\\\\.\\DISPLAY2";
        second.left = 1920;
        second.right = 3840;
        adapter.outputs = {first, second};
        system.adapters = {adapter};
        system.display.paths = {
            {"\\\\.\\DISPLAY1", 11, 5, false, "Unreadable", false},  // its target name cannot be read
            {"\\\\.\\DISPLAY1", 12, 5, true, "Wide Monitor", false},
            {"\\\\.\\DISPLAY2", 13, 5, true, "Forced", true},
        };
        system.display.targetModes = {{11, 5, 30, 1}, {12, 5, 144000, 1000}, {13, 5, 60, 1}};
        system.display.devices = {{"\\\\.\\DISPLAY2", "Generic display"}};
        ASSERT_TRUE(adapters.EnumerateAdapters());
        key = adapters.List()[0].adapterKey;
        uint32_t level = 0;
        ASSERT_TRUE(adapters.SelectAdapter(key, 0, false, &level));
    }
    void TearDown() override { host::gpu::ResetSystemProfile(); }

    host::gpu::OutputProfile& Output(uint32_t index) { return host::gpu::EditSystemProfile().adapters[0].outputs[index]; }
    // Outputs are read through a new factory.
    void Reselect()
    {
        uint32_t level = 0;
        ASSERT_TRUE(adapters.SelectAdapter(key, 0, false, &level));
    }

    GpuAdapters adapters;
    uint64_t key = 0;
};

TEST_F(GpuMonitorsTest, OutputIdsHashTheDeviceNameAsWideText)
{
    host::gpu::OutputProfile profile;
    profile.deviceName = "AB";
    const host::gpu::Output output(profile);
    const uint8_t wide[4] = {'A', 0, 'B', 0};
    EXPECT_EQ(GetOutputId(&output), Fnv1Hash64(wide, 4));
    EXPECT_EQ(GetOutputId(nullptr), 0u);
    // Only the first 32 units count.
    profile.deviceName = std::string(32, 'x');
    const host::gpu::Output longest(profile);
    profile.deviceName += "yz";
    const host::gpu::Output longer(profile);
    EXPECT_EQ(GetOutputId(&longest), GetOutputId(&longer));
}

TEST_F(GpuMonitorsTest, MonitorsCarryTheirNamesRefreshRatesAndPlaces)
{
    std::vector<MonitorInfo> monitors;
    ASSERT_TRUE(EnumerateMonitors(adapters, monitors, key));
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_EQ(monitors[0].deviceName, "\\\\.\\DISPLAY1");
    // The first path of the output whose target name reads is the one.
    EXPECT_EQ(monitors[0].monitorName, "Wide Monitor");
    EXPECT_EQ(monitors[0].refreshRate, (RefreshRate{144000, 1000}));
    EXPECT_EQ(monitors[0].right, 1920);
    host::gpu::Output first(Output(0));
    EXPECT_EQ(monitors[0].outputId, GetOutputId(&first));
    // A forced name: the display device's description and no refresh rate.
    EXPECT_EQ(monitors[1].monitorName, "Generic display");
    EXPECT_EQ(monitors[1].refreshRate, (RefreshRate{0, 0}));
    EXPECT_EQ(monitors[1].left, 1920);
}

TEST_F(GpuMonitorsTest, AMonitorWithoutATargetModeHasNoRefreshRate)
{
    host::gpu::EditSystemProfile().display.targetModes.erase(host::gpu::EditSystemProfile().display.targetModes.begin() + 1);
    std::vector<MonitorInfo> monitors;
    ASSERT_TRUE(EnumerateMonitors(adapters, monitors, key));
    EXPECT_EQ(monitors[0].monitorName, "Wide Monitor");
    EXPECT_EQ(monitors[0].refreshRate, (RefreshRate{0, 0}));
}

TEST_F(GpuMonitorsTest, MonitorsNeedAFactoryAnAdapterAndTheDisplayConfiguration)
{
    std::vector<MonitorInfo> monitors(3);
    EXPECT_FALSE(EnumerateMonitors(adapters, monitors, key + (uint64_t{1} << 32)));
    EXPECT_TRUE(monitors.empty());
    host::gpu::EditSystemProfile().display.readable = false;
    EXPECT_FALSE(EnumerateMonitors(adapters, monitors, key));
    GpuAdapters without;
    EXPECT_FALSE(EnumerateMonitors(without, monitors, key));
}

TEST_F(GpuMonitorsTest, DisplayModesListRgba8ThenTenBitModesOfAnHdrOutput)
{
    std::vector<DisplayModeInfo> modes;
    ASSERT_TRUE(GetDisplayModes(adapters, modes, key, 0));
    ASSERT_EQ(modes.size(), 2u);  // not HDR: the 8-bit modes that do not scale
    EXPECT_EQ(modes[1].refreshNumerator, 144u);
    EXPECT_EQ(modes[1].stereo, 1);
    EXPECT_EQ(modes[0].hdr, 0);

    Output(0).colorSpace = host::gpu::kColorSpaceRgbFullG2084P2020;
    Reselect();
    ASSERT_TRUE(GetDisplayModes(adapters, modes, key, 0));
    ASSERT_EQ(modes.size(), 4u);
    EXPECT_EQ(modes[2].hdr, 1);
    EXPECT_EQ(modes[3].width, 2560u);
    EXPECT_EQ(modes[3].hdr, 1);

    // An output of an older driver: 8-bit modes only, no stereo.
    Output(0).extendedInterface = false;
    Reselect();
    ASSERT_TRUE(GetDisplayModes(adapters, modes, key, 0));
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[1].stereo, 0);
}

TEST_F(GpuMonitorsTest, AnOutputIdNoOutputHasSelectsTheFirstOutput)
{
    Output(1).modes = {{800, 600, 75, 1, 28, 0, 0, false}};
    Reselect();
    host::gpu::Output second(Output(1));
    std::vector<DisplayModeInfo> modes;
    ASSERT_TRUE(GetDisplayModes(adapters, modes, key, GetOutputId(&second)));
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0].width, 800u);
    ASSERT_TRUE(GetDisplayModes(adapters, modes, key, 12345));
    EXPECT_EQ(modes.size(), 2u);

    host::gpu::EditSystemProfile().adapters[0].outputs.clear();
    Reselect();
    EXPECT_FALSE(GetDisplayModes(adapters, modes, key, 0));
    EXPECT_FALSE(GetDisplayModes(adapters, modes, key + (uint64_t{1} << 32), 0));
}

TEST_F(GpuMonitorsTest, AnOutputsRefreshRateComesFromItsFirstPath)
{
    host::gpu::SetDesktopVerticalRefresh(75);
    // DISPLAY1's first path has a target mode of 30 Hz.
    EXPECT_EQ(GetOutputRefreshRate(host::gpu::Output(Output(0))), (RefreshRate{30, 1}));
    EXPECT_EQ(GetOutputRefreshRate(host::gpu::Output(Output(1))), (RefreshRate{60, 1}));
    // Without a target mode for that path, or without a path, the desktop's rate.
    host::gpu::EditSystemProfile().display.targetModes.erase(host::gpu::EditSystemProfile().display.targetModes.begin());
    EXPECT_EQ(GetOutputRefreshRate(host::gpu::Output(Output(0))), (RefreshRate{75, 1}));
    host::gpu::OutputProfile unknown;
    unknown.deviceName = "\\\\.\\DISPLAY9";
    EXPECT_EQ(GetOutputRefreshRate(host::gpu::Output(unknown)), (RefreshRate{75, 1}));
    host::gpu::SetDesktopVerticalRefresh(host::gpu::kUseDesktop);
}

}  // namespace
