#include "gpu/GameWindow.h"
#include "gpu/GpuWorkerThread.h"
#include "gpu/object/GpuLiveList.h"
#include "host/thread/HostThread.h"
#include "host/window/WindowSystem.h"
#include "platform/jobs/DeferredReleaseQueue.h"
#include "platform/jobs/JobWorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(GameWindowTest, ANewWindowStartsEmpty)
{
    GameWindow* window = NewGpuObject<GameWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ReferenceCount(), 1);
    EXPECT_EQ(window->Handle(), host::kNoWindow);
    EXPECT_EQ(window->SwapChain(), nullptr);
    for (uint32_t i = 0; i < GameWindow::kMaxBackBuffers; ++i) {
        EXPECT_EQ(window->BackBufferViewId(i), -1);
        EXPECT_EQ(window->BackBuffer(i), nullptr);
    }
    EXPECT_EQ(window->RefreshNumerator(), 1u);
    EXPECT_EQ(window->RefreshDenominator(), 1u);
    EXPECT_EQ(window->FullscreenRefreshNumerator(), 1u);
    EXPECT_EQ(window->FullscreenRefreshDenominator(), 1u);
    EXPECT_EQ(window->SavedShowCommand(), -1);
    EXPECT_FALSE(window->IsLive());
    EXPECT_EQ(window->GetRuntimeType(), &GameWindow::s_runtimeType);
    EXPECT_TRUE(IsKindOf(&GpuObject::s_runtimeType, window));
    window->Release();
}

TEST(GameWindowTest, CreationCopiesTheDescriptionAndListsTheWindow)
{
    const uint32_t listed = GpuLiveList::Count();
    GameWindowDesc description;
    description.width = 1280;
    description.height = 720;
    GameWindow* window = CreateGameWindow(description);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsLive());
    EXPECT_EQ(GpuLiveList::Count(), listed + 1);
    EXPECT_EQ(window->ClientWidth(), 1280u);
    EXPECT_EQ(window->ClientHeight(), 720u);
    EXPECT_EQ(window->RefreshNumerator(), GetDesktopRefreshRate().numerator);
    EXPECT_EQ(window->Description().width, 1280u);
    EXPECT_NE(window->Handle(), host::kNoWindow);
    window->Release();
    EXPECT_EQ(GpuLiveList::Count(), listed);
}

TEST(GameWindowTest, AReleasedWindowKeepsItsHostWindowUntilTheQueueDestroysItOnTheMainThread)
{
    JobWorkerPool releasePool;
    ASSERT_TRUE(releasePool.Start(host::kThreadPriorityLowest, 1, 0));
    ASSERT_TRUE(DeferredReleaseQueue::Create(&releasePool));
    DeferredReleaseQueue* queue = DeferredReleaseQueue::Get();
    GameWindowDesc description;
    description.width = 320;
    description.height = 180;
    GameWindow* window = CreateGameWindow(description);
    ASSERT_NE(window, nullptr);
    const host::WindowHandle handle = window->Handle();
    ASSERT_TRUE(host::IsHostWindow(handle));
    window->Release();
    for (int tick = 0; tick < 3; ++tick) {
        queue->Tick();
        releasePool.WaitIdle();
        EXPECT_TRUE(host::IsHostWindow(handle)) << tick;
    }
    queue->Tick();
    EXPECT_FALSE(host::IsHostWindow(handle));
    queue->Flush();
    DeferredReleaseQueue::Destroy();
    releasePool.Stop();
}

TEST(GameWindowTest, AFailedCreationIsReleasedAndNeverListed)
{
    const uint32_t listed = GpuLiveList::Count();
    GameWindowDesc description;
    description.width = 0;
    description.height = 720;
    EXPECT_EQ(CreateGameWindow(description), nullptr);
    EXPECT_EQ(GpuLiveList::Count(), listed);
}

void Count(void* counter) { static_cast<std::atomic<int>*>(counter)->fetch_add(1); }

TEST(GameWindowTest, HideSavesTheShowStateAndRestoreGivesItBackOnce)
{
    struct Case {
        const char* name;
        bool visible;
        int32_t saved;
    };
    for (const Case& c : {Case{"shown", true, GameWindow::kShowNormal}, Case{"hidden", false, GameWindow::kShowHidden}}) {
        SCOPED_TRACE(c.name);
        host::WindowCreateInfo info;
        info.visible = c.visible;
        const host::WindowHandle handle = host::CreateHostWindow(info);
        ASSERT_NE(handle, host::kNoWindow);
        GameWindow* window = NewGpuObject<GameWindow>();
        ASSERT_NE(window, nullptr);
        window->AttachHandle(handle);

        window->Hide(true);
        EXPECT_EQ(window->SavedShowCommand(), c.saved);
        EXPECT_FALSE(host::IsHostWindowVisible(handle));
        EXPECT_TRUE(window->Restore());
        EXPECT_EQ(window->SavedShowCommand(), -1);
        EXPECT_EQ(host::IsHostWindowVisible(handle), c.visible);

        // Without saving, the window stays as it is, and Restore has nothing to give back.
        window->Hide(false);
        EXPECT_EQ(host::IsHostWindowVisible(handle), c.visible);
        EXPECT_TRUE(window->Restore());
        EXPECT_EQ(host::IsHostWindowVisible(handle), c.visible);

        window->Release();
        host::DestroyHostWindow(handle);
    }
}

TEST(GameWindowTest, HideWithoutAHostWindowSavesNothing)
{
    GameWindow* window = NewGpuObject<GameWindow>();
    ASSERT_NE(window, nullptr);
    window->Hide(true);
    EXPECT_EQ(window->SavedShowCommand(), -1);
    EXPECT_TRUE(window->Restore());
    window->Release();
}

TEST(GpuWorkerThreadTest, RunsPostedWorkAndStopsWhenWoken)
{
    std::atomic<int> counter{0};
    GpuWorkerThread worker;
    ASSERT_TRUE(worker.Start(0, 0, 0));
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(worker.Post(Count, &counter));
    }
    for (int spins = 0; counter.load() < 10 && spins < 5000; ++spins) {
        worker.IdleEvent().Wait(1);
    }
    EXPECT_EQ(counter.load(), 10);
    worker.RequestStop();
    worker.Wake();
    EXPECT_TRUE(worker.WaitFinished(5000));
}

TEST(GpuWorkerThreadTest, TheQueueHoldsItsCapacityAndDrains)
{
    std::atomic<int> counter{0};
    GpuWorkerThread worker;  // never started: the owner drains
    for (uint32_t i = 0; i < GpuWorkQueue::kCapacity; ++i) {
        ASSERT_TRUE(worker.Post(Count, &counter));
    }
    EXPECT_FALSE(worker.Post(Count, &counter));
    EXPECT_EQ(worker.Drain(), GpuWorkQueue::kCapacity);
    EXPECT_EQ(counter.load(), static_cast<int>(GpuWorkQueue::kCapacity));
}

} // namespace
