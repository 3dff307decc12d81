#include "host/gpu/Factory.h"
#include "host/gpu/Device.h"
#include "host/gpu/SystemProfile.h"

#include <gtest/gtest.h>

namespace {

using namespace host::gpu;

class SystemProfileTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSystemProfile(); }
    void TearDown() override { ResetSystemProfile(); }
};

TEST_F(SystemProfileTest, WithoutVideoTheMachineHasOneAdapterWithOneSixtyHertzDisplay)
{
    const SystemProfile& system = GetSystemProfile();
    ASSERT_EQ(system.adapters.size(), 1u);
    const AdapterProfile& adapter = system.adapters[0];
    ASSERT_EQ(adapter.outputs.size(), 1u);
    const OutputProfile& output = adapter.outputs[0];
    EXPECT_EQ(output.right - output.left, 1920);
    EXPECT_EQ(output.bottom - output.top, 1080);
    ASSERT_EQ(system.display.paths.size(), 1u);
    EXPECT_EQ(system.display.paths[0].sourceName, output.deviceName);
    EXPECT_EQ(system.display.paths[0].adapterId, static_cast<uint32_t>(adapter.luid >> 32));
    ASSERT_EQ(system.display.targetModes.size(), 1u);
    EXPECT_EQ(system.display.targetModes[0].targetId, system.display.paths[0].targetId);
    EXPECT_EQ(system.display.targetModes[0].vsyncNumerator, 60u);
    EXPECT_EQ(GetDisplayDeviceDescription(output.deviceName), adapter.description);
    EXPECT_EQ(GetDisplayDeviceDescription("\\\\.\\DISPLAY9"), "");
}

TEST_F(SystemProfileTest, ModeListsCountFirstThenFillAndSayWhenThereIsMore)
{
    OutputProfile profile;
    profile.modes = {{1920, 1080, 60, 1, 28, 0, 0, true}, {1280, 720, 60, 1, 28, 0, 0, false},
                     {1920, 1080, 60, 1, 24, 0, 0, false}};
    Output output(profile);
    uint32_t count = 0;
    ASSERT_EQ(output.GetDisplayModeList(28, 0, &count, nullptr), kOk);
    EXPECT_EQ(count, 2u);
    DisplayModeDesc modes[2];
    count = 1;
    EXPECT_EQ(output.GetDisplayModeList(28, 0, &count, modes), kMoreData);
    count = 2;
    ASSERT_EQ(output.GetDisplayModeList(28, 0, &count, modes), kOk);
    EXPECT_EQ(modes[1].width, 1280u);
    EXPECT_TRUE(modes[0].stereo);

    // An older output says nothing of stereo.
    profile.extendedInterface = false;
    Output older(profile);
    ASSERT_EQ(older.GetDisplayModeList(28, 0, &count, modes), kOk);
    EXPECT_FALSE(modes[0].stereo);
}

TEST_F(SystemProfileTest, FactoriesSeeTheAdaptersOfTheirTimeAndKnowWhenTheyChanged)
{
    AdapterProfile second;
    second.description = "Second";
    second.luid = 2;
    EditSystemProfile().adapters.push_back(second);
    EditSystemProfile().highPerformanceOrder = {1, 0};
    std::unique_ptr<Factory> factory;
    ASSERT_EQ(Factory::Create(&factory), kOk);
    Adapter adapter;
    ASSERT_EQ(factory->EnumAdapterByHighPerformance(0, &adapter), kOk);
    EXPECT_EQ(adapter.Desc().description, "Second");
    ASSERT_EQ(factory->EnumAdapters(0, &adapter), kOk);
    EXPECT_NE(adapter.Desc().description, "Second");
    EXPECT_EQ(factory->EnumAdapters(2, &adapter), kNotFound);
    EXPECT_TRUE(factory->IsCurrent());

    EditSystemProfile().adapters.pop_back();
    SignalAdaptersChanged();
    EXPECT_FALSE(factory->IsCurrent());
    EXPECT_EQ(factory->EnumAdapters(1, &adapter), kOk);

    EditSystemProfile().factoryCreateFails = true;
    EXPECT_EQ(Factory::Create(&factory), kFail);
    EXPECT_EQ(factory, nullptr);
}

TEST_F(SystemProfileTest, DevicesAreMadeUpToTheAdaptersHighestLevel)
{
    AdapterProfile profile;
    profile.maxFeatureLevel = 0xC100;
    Adapter adapter(profile);
    EXPECT_EQ(adapter.CreateDevice(0xC200, nullptr), kUnsupported);
    Device* device = nullptr;
    ASSERT_EQ(adapter.CreateDevice(0xC100, &device), kOk);
    ASSERT_NE(device, nullptr);
    device->Release();
    profile.deviceCreateResult = kOutOfMemory;
    EXPECT_EQ(Adapter(profile).CreateDevice(0xC100, nullptr), kOutOfMemory);
}

}  // namespace
