#include "game/app/GameApplication.h"
#include "game/app/tests/ScopedTestPhysics.h"

#include <gtest/gtest.h>

#include "game/app/GameLoop.h"
#include "gpu/GpuDeviceDesc.h"
#include "host/input/FakeInputBackend.h"
#include "host/window/WindowSystem.h"
#include "online/Storefront.h"
#include "platform/core/StartupOptions.h"
#include "platform/input/InputSystem.h"
#include "save/SystemConfiguration.h"
#include "ui/UiFlowManager.h"

namespace {

TEST(ReadStartupConfigTest, WithoutASavedConfigurationTheDefaultsFillTheDescription)
{
    GameApplication game;
    GpuDeviceDesc description;
    game.ReadStartupConfig(description);
    EXPECT_STREQ(description.windowClassName, "MAROVGame");
    EXPECT_STREQ(description.windowTitle, "TORVALE DEMO");
    EXPECT_STREQ(description.applicationName, "TORVALE");
    EXPECT_EQ(description.icon, 108u);
    EXPECT_EQ(description.commandMemorySize, 0x6000000u);
    EXPECT_EQ(description.uploadMemorySize, 0x3000000u);
    EXPECT_EQ(description.deviceFlags, 0x81450u);
    EXPECT_EQ(description.windowMode, 1);  // window type 2
    EXPECT_EQ(description.vsync, 1);
    EXPECT_EQ(description.frameRateNumerator, 24000u);
    EXPECT_EQ(description.frameRateDenominator, 100u);
    EXPECT_EQ(description.width, 1920u);  // the display block chose no size
    EXPECT_EQ(description.height, 1080u);
    EXPECT_EQ(description.adapterKey, 0u);
    EXPECT_EQ(description.applicationVersion, 1u);
    // Thick frame and maximise box go; the window stays visible until the title screens exist.
    EXPECT_EQ(description.windowStyle, 0x10CA0000u);
    EXPECT_EQ(description.extendedStyle, 0u);
    EXPECT_EQ(description.x, GpuDeviceDesc::kPositionCentred);
}

TEST(ReadStartupConfigTest, OnTheStorefrontsHandheldTheWindowIsA1280By800Popup)
{
    SetSteamDeckAnswer(true);
    GameApplication game;
    GpuDeviceDesc description;
    game.ReadStartupConfig(description);
    SetSteamDeckAnswer(false);
    EXPECT_EQ(description.width, 1280u);
    EXPECT_EQ(description.height, 800u);
    EXPECT_EQ(description.windowMode, 0);
    EXPECT_EQ(description.windowStyle, 0x90000000u);
    EXPECT_STREQ(description.windowTitle, "TORVALE DEMO");
}

TEST(ReadStartupConfigTest, HandheldDefaultsGiveA1280By800Popup)
{
    SystemConfiguration configuration;
    GpuDeviceDesc description;
    FillDeviceDescription(configuration, StartupOptions{}, true, description);
    EXPECT_EQ(description.width, 1280u);
    EXPECT_EQ(description.height, 800u);
    EXPECT_EQ(description.windowMode, 0);
    EXPECT_EQ(description.windowStyle, 0x90000000u);
}

TEST(ReadStartupConfigTest, DisplaySettingsAndOptionsShapeTheWindow)
{
    SystemConfiguration configuration;
    configuration.display.windowType = kWindowTypeFullscreen;
    configuration.display.width = 2560;
    configuration.display.height = 1440;
    configuration.display.refreshRateNumerator = 144000;
    configuration.display.refreshRateDenominator = 1000;
    configuration.display.isFullscreenHdr = true;
    configuration.display.isDisableVSync = true;
    configuration.display.adapterId = 77;
    configuration.display.fullscreenOutputId = 5;
    configuration.graphics.frameRateNumerator = 60;
    configuration.graphics.frameRateDenominator = 1;
    StartupOptions options;
    options.windowWidth = 800;
    options.windowHeight = 600;
    options.windowX = 10;
    options.windowY = 20;
    options.windowTopmost = 1;
    GpuDeviceDesc description;
    FillDeviceDescription(configuration, options, false, description);
    EXPECT_EQ(description.windowMode, 2);
    EXPECT_EQ(description.vsync, 0);
    EXPECT_EQ(description.width, 2560u);  // the saved size wins over the options' size
    EXPECT_EQ(description.displayMode.width, 2560u);
    EXPECT_EQ(description.displayMode.refreshNumerator, 144000u);
    EXPECT_EQ(description.displayMode.hdr, 1);
    EXPECT_EQ(description.adapterKey, 77u);
    EXPECT_EQ(description.fullscreenOutput, 5u);
    EXPECT_EQ(description.frameRateNumerator, 60u);
    EXPECT_EQ(description.x, 10);
    EXPECT_EQ(description.y, 20);
    EXPECT_EQ(description.extendedStyle, kWindowExStyleTopmost);

    // A position far off the screen asks for a minimised window; unknown types are windowed.
    configuration.display.windowType = 9;
    configuration.display.width = 0;
    options.windowX = -32000;
    FillDeviceDescription(configuration, options, false, description = GpuDeviceDesc{});
    EXPECT_EQ(description.windowMode, 0);
    EXPECT_EQ(description.width, 800u);
    EXPECT_NE(description.windowStyle & kWindowStyleMinimize, 0u);
    EXPECT_EQ(description.x, GpuDeviceDesc::kPositionCentred);
}

// A started game with an input system over a hidden window.
class GameFocusInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::SetInputBackend(&devices);
        host::WindowCreateInfo info;
        info.visible = false;
        window = host::CreateHostWindow(info);
        ASSERT_TRUE(InputSystem::Create(window));
        ASSERT_TRUE(physics.Started());
        game.SetGameWorkerCount(2);
        ASSERT_EQ(game.Initialize(), kResultOk);
        for (int frame = 0; frame < 10; ++frame) {
            game.Update();
            game.RenderUpdate();
        }
        ASSERT_EQ(game.Loop()->GetStartupState(), GameLoop::kRunning);
    }
    void TearDown() override
    {
        game.Shutdown();
        InputSystem::Destroy();
        host::SetInputBackend(nullptr);
        host::ShutdownWindowing();
    }
    host::FakeInputBackend devices;
    host::WindowHandle window = host::kNoWindow;
    // The physics services the graphics module starts in the program (made before the game).
    ScopedTestPhysics physics;
    GameApplication game;
};

TEST_F(GameFocusInputTest, FocusLossZeroesTheInputSwitchAndRegainRestoresIt)
{
    ASSERT_NE(g_uiFlowManager, nullptr);
    InputSystem* input = InputSystem::Get();
    EXPECT_EQ(input->InputEnabled(), 1);
    game.OnFocusChanged(false, true, nullptr);
    EXPECT_EQ(input->InputEnabled(), 0);
    game.OnFocusChanged(true, true, nullptr);  // still lost: nothing changes
    EXPECT_EQ(input->InputEnabled(), 0);
    game.OnFocusChanged(false, false, nullptr);
    EXPECT_EQ(input->InputEnabled(), 1);
}

TEST_F(GameFocusInputTest, TheGameCursorsFillTheFirstTwoSlots)
{
    const CursorState& cursor = InputSystem::Get()->GetCursorState();
    EXPECT_NE(cursor.shapes[0], 0u);
    EXPECT_NE(cursor.shapes[1], 0u);
    EXPECT_EQ(cursor.shapes[2], 0u);
    EXPECT_EQ(cursor.shape, 0);
    EXPECT_NE(cursor.flags & CursorState::kVisible, 0u);
}

}  // namespace
