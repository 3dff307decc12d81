#include "platform/app/PlatformApplication.h"

#include "TestGame.h"
#include "TestGpuMachines.h"
#include "gpu/GameWindow.h"
#include "gpu/GpuDevice.h"
#include "host/process/Process.h"
#include "host/window/Cursor.h"
#include "host/window/MessageBox.h"
#include "host/window/WindowSystem.h"
#include "platform/app/ErrorBoxHost.h"
#include "platform/app/MainWindowHolder.h"
#include "platform/app/MainWindowProc.h"
#include "platform/app/ModalLoopTimer.h"
#include "platform/app/PadVibrationSoundPlayer.h"
#include "online/Storefront.h"
#include "platform/app/PlatformEntry.h"
#include "platform/core/Language.h"
#include "sound/SoundManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

struct ShownBox {
    std::string title;
    std::string text;
    uint32_t flags;
};
std::vector<ShownBox> g_boxes;
bool g_nestedAnswer = true;

bool RecordBox(const host::MessageBoxRequest& request)
{
    g_boxes.push_back(ShownBox{request.title, request.text, request.flags});
    return true;
}

// A box that, while it is open, asks for a second one.
bool NestingBox(const host::MessageBoxRequest& request)
{
    RecordBox(request);
    g_nestedAnswer = ErrorBoxHost::Get()->ShowMessage("second", 1);
    return true;
}

class PlatformWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_boxes.clear();
        host::SetMessageBoxHook(RecordBox);
        ResetMainWindowState();
    }
    void TearDown() override
    {
        if (app != nullptr)
            DestroyPlatformApplication(app);
        host::gpu::ResetSystemProfile();
        ErrorBoxHost::Destroy();
        host::SetMessageBoxHook(nullptr);
        host::ShutdownWindowing();
    }
    PlatformApplication* Start(Result* result = nullptr)
    {
        StartupOptions options;
        for (uint8_t& flag : options.developerFlags)
            flag = 0;
        app = CreatePlatformApplication(options, &game, result);
        return app;
    }
    TestGame game;
    PlatformApplication* app = nullptr;
};

TEST_F(PlatformWindowTest, ErrorBoxesSpeakTheLanguageAndArabicReadsRightToLeft)
{
    ASSERT_EQ(ErrorBoxHost::Create(), kResultOk);
    EXPECT_EQ(ErrorBoxHost::Create(), ResultCode(0x96020000));
    // Without language settings the boxes are English.
    ASSERT_TRUE(ShowGraphicsErrorBox(kResultGraphicsCardNotSupported));
    EXPECT_EQ(g_boxes.back().title, "TORVALE DEMO");
    EXPECT_EQ(g_boxes.back().text, "Unable to start game. Graphics card is not supported.");
    EXPECT_EQ(g_boxes.back().flags, host::kMessageBoxOk);

    ASSERT_TRUE(ErrorBoxHost::Get()->ShowMessage(GraphicsErrorText(kResultGraphicsCardNotSupported, 10), 10));
    EXPECT_EQ(g_boxes.back().flags, host::kMessageBoxRightToLeft);
    EXPECT_EQ(g_boxes.back().text.rfind("\xD9\x84\xD8\xA7", 0), 0u);  // Arabic from its first letters

    EXPECT_FALSE(ShowGraphicsErrorBox(ResultCode(0x96100008)));
    EXPECT_FALSE(ErrorBoxHost::Get()->ShowMessage(nullptr, 1));
    for (int32_t language = 0; language < 14; ++language) {
        EXPECT_NE(GraphicsErrorText(1, language), nullptr) << language;
        EXPECT_NE(GraphicsErrorText(kResultGraphicsCardNotSupported, language), nullptr) << language;
    }
    EXPECT_EQ(GraphicsErrorText(1, 14), nullptr);
    EXPECT_EQ(g_boxes.size(), 2u);
}

TEST_F(PlatformWindowTest, ASecondBoxWhileOneIsOpenIsDropped)
{
    ASSERT_EQ(ErrorBoxHost::Create(), kResultOk);
    host::SetMessageBoxHook(NestingBox);
    EXPECT_TRUE(ErrorBoxHost::Get()->ShowMessage("first", 1));
    EXPECT_FALSE(g_nestedAnswer);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, "first");
    // Once it closed, the next one shows.
    host::SetMessageBoxHook(RecordBox);
    EXPECT_TRUE(ErrorBoxHost::Get()->ShowMessage("third", 1));
}

TEST_F(PlatformWindowTest, UnsupportedDriverShowsItsBoxAndStartUpGoesOn)
{
    UseMachineWithOutdatedDriver();
    ASSERT_NE(Start(), nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, GraphicsErrorText(1, LanguageSettings::Get()->GetLanguage()));
}

TEST_F(PlatformWindowTest, UnsupportedCardShowsItsBoxAndStartUpFails)
{
    UseMachineWithoutSupportedCard();
    Result result = 0;
    EXPECT_EQ(Start(&result), nullptr);
    EXPECT_EQ(result, kResultGraphicsCardNotSupported);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].text.find("raphic"), std::string::npos);
}

TEST_F(PlatformWindowTest, FatalSystemErrorEndsTheProcessWithTheMessageId)
{
    EXPECT_EXIT(
        {
            ErrorBoxHost::Create();
            ErrorBoxHost::Get()->FatalSystemError(5);
        },
        ::testing::ExitedWithCode(5), "");
}

TEST_F(PlatformWindowTest, AFailedDeviceCallEndsTheProcessThroughTheErrorBoxWithItsCode)
{
    // The device was not removed: the failing call's own code (invalid argument) ends the run.
    EXPECT_EXIT(
        {
            Start();
            GpuDevice::Get()->ReportDeviceError(static_cast<int32_t>(0x80070057u));
        },
        ::testing::ExitedWithCode(host::ExitStatusOfResult(static_cast<int32_t>(0x80070057u))), "");
}

TEST_F(PlatformWindowTest, WindowProcedureAnswersSystemCommandsAndSizeLimits)
{
    ASSERT_NE(Start(), nullptr);
    const host::WindowHandle window = GpuDevice::Get()->GetWindowHandle();
    EXPECT_EQ(host::SendWindowMessage(window, host::kMsgSysCommand, host::kSysCommandKeyMenu | 0x5, 0), 0);
    EXPECT_EQ(host::SendWindowMessage(window, host::kMsgSysCommand, host::kSysCommandScreenSave, 0), 1);
    host::MinMaxInfo info;
    host::SendWindowMessage(window, host::kMsgGetMinMaxInfo, 0, static_cast<int64_t>(reinterpret_cast<uintptr_t>(&info)));
    EXPECT_EQ(info.maxTrackWidth, 7936);
    EXPECT_EQ(info.maxTrackHeight, 4576);

    // The arrow is set only when the hit-test code changes (the procedure alone: the input's
    // cursor hook in front of it applies its own shape).
    const uint8_t pixels[16] = {};
    const host::CursorHandle other = host::CreateCursorFromImage(pixels, 2, 2, 0, 0);
    host::SetCurrentCursor(other);
    MainWindowProc(window, host::kMsgSetCursor, 0, host::kHitClient);
    EXPECT_EQ(host::GetCurrentCursor(), host::GetArrowCursor());
    host::SetCurrentCursor(other);
    MainWindowProc(window, host::kMsgSetCursor, 0, host::kHitClient);
    EXPECT_EQ(host::GetCurrentCursor(), other);
    MainWindowProc(window, host::kMsgSetCursor, 0, 2);
    MainWindowProc(window, host::kMsgSetCursor, 0, host::kHitClient);
    EXPECT_EQ(host::GetCurrentCursor(), host::GetArrowCursor());
}

TEST_F(PlatformWindowTest, DeactivationMutesSoundAndActivationRestoresIt)
{
    ASSERT_NE(Start(), nullptr);
    const host::WindowHandle window = GpuDevice::Get()->GetWindowHandle();
    SoundManager* sound = SoundManager::Get();
    ASSERT_NE(sound, nullptr);
    sound->SetEngineRunning(true);
    sound->SetMasterVolume(0.7f, 0.0f);
    host::SendWindowMessage(window, host::kMsgActivate, host::kActivateInactive, 0);
    EXPECT_FALSE(app->active);
    EXPECT_TRUE(app->activationChanged);
    EXPECT_FLOAT_EQ(sound->GetMasterVolume(), 0.0f);
    EXPECT_TRUE(IsSoundMutedForInactivity());
    host::SendWindowMessage(window, host::kMsgActivate, host::kActivateInactive, 0);
    host::SendWindowMessage(window, host::kMsgActivate, host::kActivateActive | (1u << 16), 0);
    EXPECT_TRUE(app->active);
    EXPECT_TRUE(app->minimised);
    EXPECT_FLOAT_EQ(sound->GetMasterVolume(), 0.7f);
    EXPECT_FALSE(IsSoundMutedForInactivity());
    sound->SetEngineRunning(false);
}

TEST_F(PlatformWindowTest, ModalLoopsTickThroughTheTimerUntilATickSaysStop)
{
    ASSERT_NE(Start(), nullptr);
    const host::WindowHandle window = GpuDevice::Get()->GetWindowHandle();
    MainWindowHolder holder;
    ASSERT_EQ(CreateModalLoopTimer(&holder), kResultOk);
    EXPECT_EQ(CreateModalLoopTimer(&holder), ResultCode(0x96020000));
    ModalLoopTimer* timer = ModalLoopTimer::Get();
    host::SendWindowMessage(window, host::kMsgEnterSizeMove, 0, 0);
    EXPECT_TRUE(timer->IsRunning());
    host::SendWindowMessage(window, host::kMsgExitSizeMove, 0, 0);
    EXPECT_FALSE(timer->IsRunning());

    host::SendWindowMessage(window, host::kMsgEnterMenuLoop, 0, 0);
    const uint64_t frames = app->frameCounter;
    host::Message message;
    for (int i = 0; i < 400 && app->frameCounter < frames + 2; ++i) {
        while (host::PeekNextMessage(&message, true))
            host::DispatchWindowMessage(message);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(app->frameCounter, frames + 2);
    // A tick that answers false kills the timer.
    app->RequestQuit();
    for (int i = 0; i < 400 && timer->IsRunning(); ++i) {
        while (host::PeekNextMessage(&message, true))
            host::DispatchWindowMessage(message);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(timer->IsRunning());
    StopModalLoopTimer();
    EXPECT_EQ(ModalLoopTimer::Get(), nullptr);
    ModalLoopTimer::Destroy();
}

TEST_F(PlatformWindowTest, CursorClipFollowsTheSwitchTheFocusAndTheWindowSize)
{
    ASSERT_NE(Start(), nullptr);
    MainWindowHolder holder;
    host::ScreenRect clip;
    ASSERT_TRUE(host::SetActiveHostWindow(GpuDevice::Get()->GetWindowHandle()));
    EXPECT_EQ(holder.UpdateCursorClip(), kResultOk);
    EXPECT_FALSE(host::GetCursorClip(&clip));  // the switch is off
    holder.cursorClip = true;
    app->active = true;
    EXPECT_EQ(holder.UpdateCursorClip(), kResultOk);
    ASSERT_TRUE(host::GetCursorClip(&clip));
    int32_t width = 0;
    int32_t height = 0;
    host::GetWindowClientSize(GpuDevice::Get()->GetWindowHandle(), &width, &height);
    EXPECT_EQ(clip.right - clip.left, width);
    EXPECT_EQ(clip.bottom - clip.top, height);
    // Another window in front releases it.
    host::SetActiveHostWindow(host::kNoWindow);
    EXPECT_EQ(holder.UpdateCursorClip(), kResultOk);
    EXPECT_FALSE(host::GetCursorClip(&clip));
    host::SetActiveHostWindow(GpuDevice::Get()->GetWindowHandle());
    app->active = false;
    EXPECT_EQ(holder.UpdateCursorClip(), kResultOk);
    EXPECT_FALSE(host::GetCursorClip(&clip));
}

TEST_F(PlatformWindowTest, SplashOpensCentredAndItsCloseShowsTheGameWindowOnce)
{
    game.hiddenWindow = true;
    ASSERT_NE(Start(), nullptr);
    MainWindowHolder holder;
    ASSERT_EQ(holder.splash.Open(1, SplashWindow::kBitmapResource), kResultOk);
    const host::WindowHandle splash = holder.splash.Window();
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(host::GetWindowClientSize(splash, &width, &height));
    EXPECT_EQ(width, 960);
    EXPECT_EQ(height, 540);
    GpuDevice* device = GpuDevice::Get();
    const host::WindowHandle game = device->GetWindowHandle();
    ASSERT_EQ(device->GetMainWindow()->ShowState(), GameWindow::kShowStateHidden);
    device->UpdatePendingWindows();
    EXPECT_FALSE(host::IsHostWindowVisible(game));
    // An error box closes the splash first; the game window appears at the next frame end.
    ASSERT_NE(ErrorBoxHost::Get(), nullptr);
    ShowGraphicsErrorBox(1);
    EXPECT_FALSE(host::IsHostWindow(splash));
    EXPECT_EQ(device->GetMainWindow()->ShowState(), GameWindow::kShowStateRequested);
    EXPECT_EQ(device->PendingWindowCount(), 1u);
    EXPECT_FALSE(host::IsHostWindowVisible(game));
    device->UpdatePendingWindows();
    EXPECT_TRUE(host::IsHostWindowVisible(game));
    host::ShowHostWindow(game, false);
    holder.splash.Close();
    EXPECT_FALSE(RequestGameWindowShow());  // asked once only
    device->UpdatePendingWindows();
    EXPECT_FALSE(host::IsHostWindowVisible(game));
}

TEST_F(PlatformWindowTest, NoSplashOnTheHandheldAndNoDriverBoxThere)
{
    SetSteamDeckAnswer(true);
    UseMachineWithOutdatedDriver();
    MainWindowHolder holder;
    const PlatformApplication* started = Start();
    SetSteamDeckAnswer(false);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(holder.splash.Window(), host::kNoWindow);
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(PlatformWindowTest, TheStartUpOpensTheSplash)
{
    MainWindowHolder holder;
    ASSERT_NE(Start(), nullptr);
    EXPECT_NE(holder.splash.Window(), host::kNoWindow);
}

TEST(PadVibrationSoundPlayerTest, RefusesEmptyNamesAFullTableAndBadStops)
{
    PadVibrationSoundPlayer player;
    EXPECT_EQ(player.Play(nullptr, false, 1.0f, 0.0f), -1);
    EXPECT_EQ(player.Play("", false, 1.0f, 0.0f), -1);
    for (int32_t i = 0; i < PadVibrationSoundPlayer::kSlotCount; ++i)
        EXPECT_EQ(player.Play("rumble", true, 0.5f, 0.0f), i);
    EXPECT_EQ(player.Play("rumble", true, 0.5f, 0.0f), -1);
    EXPECT_EQ(player.Stop(16, 0.0f), -1);
    EXPECT_EQ(player.Stop(-1, 0.0f), -1);
    EXPECT_EQ(player.Stop(3, 0.0f), 0);
    EXPECT_EQ(player.Stop(3, 0.0f), -1);
    EXPECT_EQ(player.Play("rumble", false, 0.5f, 0.0f), 3);
    float large = 0.5f;
    float small = 0.5f;
    EXPECT_FALSE(player.GetMotorLevels(&large, &small));  // no sound engine
    EXPECT_FLOAT_EQ(large, 0.5f);
}

}  // namespace
