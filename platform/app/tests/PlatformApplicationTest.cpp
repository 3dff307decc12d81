#include "platform/app/PlatformApplication.h"

#include "TestGame.h"
#include "TestGpuMachines.h"
#include "gpu/GpuDevice.h"
#include "host/process/Process.h"
#include "host/window/WindowSystem.h"
#include "gpu/GpuWorkerHolder.h"
#include "online/AchievementService.h"
#include "online/OnlineServices.h"
#include "online/OnlineValueFactory.h"
#include "platform/app/PlatformEntry.h"
#include "platform/core/ResultLog.h"
#include "save/SaveManager.h"
#include "sound/SoundManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

class PlatformApplicationTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (app != nullptr)
            DestroyPlatformApplication(app);
        // The game window's destruction posted a quit message: leave an empty queue behind.
        host::ShutdownWindowing();
        host::gpu::ResetSystemProfile();
    }
    PlatformApplication* Create(Result* startupResult = nullptr)
    {
        StartupOptions options;
        options.soundOff = soundOff;
        app = CreatePlatformApplication(options, &game, startupResult);
        return app;
    }
    TestGame game;
    StepRecorder steps;
    PlatformApplication* app = nullptr;
    uint8_t soundOff = 0;
};

TEST_F(PlatformApplicationTest, ExistingSingletonsAreNeverCreatedTwice)
{
    // A save manager left over: the save step refuses with its "exists" code.
    ASSERT_NE(SaveManager::Create(), nullptr);
    Result result = 0;
    EXPECT_EQ(Create(&result), nullptr);
    EXPECT_EQ(result, ResultCode(0x96070001));
    SaveManager::Destroy();

    ASSERT_EQ(OnlineValueFactory::Create(), kResultOk);
    EXPECT_EQ(Create(&result), nullptr);
    EXPECT_EQ(result, ResultCode(0x960b0000));
    OnlineValueFactory::Destroy();

    ASSERT_NE(AchievementService::Create(), nullptr);
    EXPECT_EQ(Create(&result), nullptr);
    EXPECT_EQ(result, ResultCode(0x960a0000));
    AchievementService::Destroy();
}

TEST_F(PlatformApplicationTest, TheSystemsKindIsTakenFromItsAnswer)
{
    const host::OsVersion original = host::GetOsVersion();
    host::SetOsVersionAnswer({host::OsKind::kDesktop10, 10, 0, 19045});
    ASSERT_NE(Create(), nullptr);
    EXPECT_EQ(app->osKind, 0u);
    DestroyPlatformApplication(app);
    app = nullptr;
    host::ShutdownWindowing();
    host::SetOsVersionAnswer(original);
    ASSERT_NE(Create(), nullptr);
    EXPECT_EQ(app->osKind, static_cast<uint32_t>(original.kind));
}

TEST_F(PlatformApplicationTest, ShutdownAfterFailedStartUpDestroysOnlyWhatWasCreated)
{
    OnlineServices::SetNextStartResult(ResultCode(0x960b0009));
    Result result = 0;
    EXPECT_EQ(Create(&result), nullptr);
    EXPECT_EQ(result, ResultCode(0x960b0009));
    EXPECT_EQ(SaveManager::Get(), nullptr);
    EXPECT_EQ(GpuDevice::Get(), nullptr);
    EXPECT_EQ(GpuWorkerHolder::Get(), nullptr);
    EXPECT_EQ(SoundManager::Get(), nullptr);
    EXPECT_EQ(OnlineServices::Get(), nullptr);
    EXPECT_EQ(OnlineValueFactory::Get(), nullptr);
    EXPECT_EQ(AchievementService::Get(), nullptr);
    EXPECT_EQ(GetResultLog(), nullptr);
    EXPECT_EQ(host::WindowCount(), 0u);
    EXPECT_EQ(std::count(game.calls.begin(), game.calls.end(), "shutdown"), 0);
}

TEST_F(PlatformApplicationTest, UnsupportedDriverStillStartsAndSoundOffDisablesTheManager)
{
    UseMachineWithOutdatedDriver();
    soundOff = 1;
    ASSERT_NE(Create(), nullptr);
    EXPECT_TRUE(app->initialised);
    EXPECT_EQ(app->value15, 15u);
    EXPECT_EQ(app->frameTimer->limit, 20000);
    EXPECT_TRUE(app->demoBuild);
    ASSERT_NE(SoundManager::Get(), nullptr);
    EXPECT_FALSE(SoundManager::Get()->IsEnabled());
    ASSERT_NE(SaveManager::Get(), nullptr);
    EXPECT_TRUE(SaveManager::Get()->IsDemoBuild());
    EXPECT_TRUE(AchievementService::Get()->IsStarted());
}

TEST_F(PlatformApplicationTest, RegisteredWindowsHoldEightAndUnregisterMovesTheLast)
{
    ASSERT_NE(Create(), nullptr);
    ASSERT_EQ(app->registeredWindowCount, 1u);
    const host::WindowHandle gameWindow = app->registeredWindows[0];
    for (host::WindowHandle w = 1; w <= 9; ++w)
        app->RegisterWindow(w);
    EXPECT_EQ(app->registeredWindowCount, 8u);
    EXPECT_EQ(app->registeredWindows[7], 7u);
    app->UnregisterWindow(gameWindow);
    EXPECT_EQ(app->registeredWindowCount, 7u);
    EXPECT_EQ(app->registeredWindows[0], 7u);
    app->UnregisterWindow(12345);
    EXPECT_EQ(app->registeredWindowCount, 7u);
}

TEST_F(PlatformApplicationTest, ShutdownPicksTheMainThreadFailureFirst)
{
    ASSERT_NE(Create(), nullptr);
    std::thread([] { ReportResult("", nullptr, ResultCode(0x96050004), kLevelError); }).join();
    ReportResult("", nullptr, ResultCode(0x96080003), kLevelError);
    EXPECT_EQ(DestroyPlatformApplication(app), ResultCode(0x96080003));
}

TEST_F(PlatformApplicationTest, ShutdownTakesAnotherThreadsRecordWhenTheMainThreadHasNone)
{
    ASSERT_NE(Create(), nullptr);
    std::thread([] { ReportResult("", nullptr, ResultCode(0x96050004), kLevelError); }).join();
    EXPECT_EQ(DestroyPlatformApplication(app), ResultCode(0x96050004));
}

TEST_F(PlatformApplicationTest, StopForwardsToTheGameAndStorePageWithoutStorefrontSucceeds)
{
    ASSERT_NE(Create(), nullptr);
    app->Stop(1, 2, 3);
    EXPECT_TRUE(game.stopped);
    EXPECT_EQ(app->OpenStorePage(), kResultOk);
    app->steamInUse = true;
    EXPECT_EQ(app->OpenStorePage(), ResultCode(0x96040017));
    app->steamInUse = false;
}

}  // namespace
