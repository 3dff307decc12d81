#include "platform/app/PlatformApplication.h"

#include "TestGame.h"
#include "gpu/GpuDevice.h"
#include "host/window/WindowSystem.h"
#include "host/clock/HostClock.h"
#include "online/AchievementService.h"
#include "online/OnlineServices.h"
#include "online/Storefront.h"
#include "platform/app/PlatformEntry.h"
#include "platform/core/Clock.h"
#include "platform/core/MemorySavingMode.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A started application; tests that need exact frame times drive the clock by hand.
class PlatformTickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartupOptions options;
        app = CreatePlatformApplication(options, &game, nullptr);
        ASSERT_NE(app, nullptr);
    }
    void TearDown() override
    {
        DestroyPlatformApplication(app);
        // The game window's destruction posted a quit message: leave an empty queue behind.
        host::ShutdownWindowing();
        host::RemoveManualClock();
        ExchangeMemorySavingMode(0);
    }
    // From now on the clock moves only by AdvanceUnits. Worker threads that wait on the clock
    // spin meanwhile, so only tests that need exact frame times do this.
    void HoldClock()
    {
        host::InstallManualClock(host::ReadCounter());
        m_units = GetClockTime();
        AdvanceUnits(0);
    }
    // Moves the clock by whole clock units (the counter rounds up so the conversion lands).
    void AdvanceUnits(int64_t units)
    {
        m_units += units;
        host::SetManualCounter((m_units * 100 + 2) / 3);
    }

    TestGame game;
    PlatformApplication* app = nullptr;
    int64_t m_units = 0;
};

class FakeMemory : public MemoryStatusSource {
public:
    bool IsBackgroundEnabled() override { return true; }
    void WakeBackground() override { ++wakes; }
    void StopBackground() override { ++stops; }
    bool IsLowMemoryMode() override { return lowMemoryMode; }
    uint64_t AvailableMemory() override { return available; }
    bool lowMemoryMode = false;
    uint64_t available = 8ull << 30;
    int wakes = 0;
    int stops = 0;
};

TEST(MemorySavingRuleTest, Thresholds)
{
    constexpr uint64_t GiB = 1ull << 30;
    EXPECT_EQ(NextMemorySavingMode(0, false, 2 * GiB), 0);
    EXPECT_EQ(NextMemorySavingMode(0, false, GiB), 0);
    EXPECT_EQ(NextMemorySavingMode(0, false, GiB - 1), 1);
    EXPECT_EQ(NextMemorySavingMode(1, false, GiB + GiB / 5), 1);
    EXPECT_EQ(NextMemorySavingMode(1, false, 0x50000000 - 1), 1);
    EXPECT_EQ(NextMemorySavingMode(1, false, 0x50000000), 0);
    EXPECT_EQ(NextMemorySavingMode(0, true, 64 * GiB), 1);
    EXPECT_EQ(NextMemorySavingMode(1, true, 64 * GiB), 1);
}

TEST_F(PlatformTickTest, MemorySavingModeFollowsAvailableMemoryWithHysteresis)
{
    FakeMemory memory;
    app->SetMemoryStatusSource(&memory);
    constexpr uint64_t GiB = 1ull << 30;
    memory.available = 2 * GiB;
    app->Tick();
    EXPECT_FALSE(IsMemorySavingMode());
    memory.available = GiB * 9 / 10;
    app->Tick();
    EXPECT_TRUE(IsMemorySavingMode());
    memory.available = GiB * 12 / 10;
    app->Tick();
    EXPECT_TRUE(IsMemorySavingMode());
    memory.available = GiB + GiB / 4;
    app->Tick();
    EXPECT_FALSE(IsMemorySavingMode());
    EXPECT_EQ(memory.wakes, 4);

    memory.lowMemoryMode = true;
    memory.available = 64 * GiB;
    app->Tick();
    app->Tick();
    EXPECT_TRUE(IsMemorySavingMode());
    app->SetMemoryStatusSource(nullptr);
}

class FakeStorage : public StorageCacheSource {
public:
    bool IsPackedMode() override { return true; }
    void UpdateStatistics() override { ++statistics; }
    uint64_t AvailableMemory() override { return available; }
    void WakeStorageThread() override { ++wakes; }
    uint64_t available = 8ull << 30;
    int statistics = 0;
    int wakes = 0;
};

TEST_F(PlatformTickTest, FileCacheClearThresholds)
{
    FakeStorage storage;
    app->SetStorageCacheSource(&storage);
    constexpr uint64_t GiB = 1ull << 30;
    storage.available = 6 * GiB;
    app->Tick();
    EXPECT_FALSE(app->fileCacheClear);
    EXPECT_EQ(storage.wakes, 0);
    storage.available = 3 * GiB;
    app->Tick();  // set now, the thread is first woken next tick
    EXPECT_TRUE(app->fileCacheClear);
    EXPECT_EQ(storage.wakes, 0);
    storage.available = 4 * GiB + GiB / 2;
    app->Tick();
    EXPECT_TRUE(app->fileCacheClear);
    EXPECT_EQ(storage.wakes, 1);
    storage.available = 5 * GiB;
    app->Tick();  // cleared, and woken once more
    EXPECT_FALSE(app->fileCacheClear);
    EXPECT_EQ(storage.wakes, 2);
    app->alwaysFileCacheClear = true;
    app->Tick();
    EXPECT_EQ(storage.wakes, 3);
    EXPECT_EQ(storage.statistics, 5);
    app->SetStorageCacheSource(nullptr);
}

TEST_F(PlatformTickTest, StorefrontCallbacksEveryTenthOfASecondAtMostOncePerTick)
{
    HoldClock();
    app->steamInUse = true;
    app->Tick();  // settles the frame timer on the held reading
    app->steamAccumulator = 0;
    const uint64_t before = SteamCallbackRuns();
    for (int tick = 1; tick <= 7; ++tick) {
        AdvanceUnits(5000);
        app->Tick();
        EXPECT_EQ(SteamCallbackRuns() - before, tick >= 6 ? 1u : 0u) << tick;
    }
    EXPECT_EQ(app->steamAccumulator, 5000);

    // A long stall counts as the delta limit (1/15 s).
    app->steamAccumulator = 0;
    AdvanceUnits(600000);
    app->Tick();
    EXPECT_EQ(app->frameTimer->rawDelta, 600000);
    EXPECT_EQ(app->steamAccumulator, 20000);
    app->steamInUse = false;
}

TEST_F(PlatformTickTest, TickCountsFramesAndReturnsFalseOnceQuitIsRequested)
{
    const uint64_t frames = app->frameCounter;
    EXPECT_TRUE(app->Tick());
    EXPECT_EQ(app->frameCounter, frames + 1);
    EXPECT_TRUE(app->ticked);
    app->RequestQuit();
    EXPECT_FALSE(app->Tick());
    EXPECT_EQ(game.updates, 2u);
    // The first frame end only sets the device running; each later one presents the frame before.
    EXPECT_EQ(GpuDevice::Get()->PresentedFrames(), 1u);
}

TEST_F(PlatformTickTest, OverlayChangeIsPassedToTheGameOnce)
{
    app->Tick();
    app->SetOverlayActive(true);
    app->Tick();
    app->Tick();
    app->SetOverlayActive(false);
    app->Tick();
    EXPECT_EQ(game.overlayNotices, (std::vector<bool>{true, false}));
}

std::vector<std::string> g_delegateCalls;

// The 16 bytes of bound data: the node itself and its name ('*' first: removes itself).
struct DelegateData {
    PlatformApplication::FrameDelegate* self;
    const char* name;
};
static_assert(sizeof(DelegateData) == 16);

void RecordDelegate(void*, void* boundData)
{
    DelegateData data;
    std::memcpy(&data, boundData, sizeof(data));
    g_delegateCalls.push_back(data.name);
    if (data.name[0] == '*')
        delete data.self;  // unlinks itself while the walk goes on
}

PlatformApplication::FrameDelegate* AddDelegate(PlatformApplication* app, uint32_t list, const char* name)
{
    static int context = 0;
    auto* node = new PlatformApplication::FrameDelegate();
    const DelegateData data{node, name};
    node->Bind(RecordDelegate, &context, &data, sizeof(data));
    app->AddFrameDelegate(list, node);
    return node;
}

TEST_F(PlatformTickTest, FrameDelegatesRunListByListAndMayRemoveThemselves)
{
    g_delegateCalls.clear();
    AddDelegate(app, 1, "b1");
    AddDelegate(app, 0, "*a1");
    AddDelegate(app, 0, "a2");
    AddDelegate(app, 2, "c1");
    auto* unbound = new PlatformApplication::FrameDelegate();
    app->AddFrameDelegate(2, unbound);
    app->Tick();
    EXPECT_EQ(g_delegateCalls, (std::vector<std::string>{"*a1", "a2", "b1", "c1"}));
    g_delegateCalls.clear();
    app->Tick();
    EXPECT_EQ(g_delegateCalls, (std::vector<std::string>{"a2", "b1", "c1"}));
}

host::WindowHandle g_activeWindow = host::kNoWindow;
host::WindowHandle ActiveWindow()
{
    return g_activeWindow;
}

struct ActivationRecord {
    host::WindowHandle window;
    uint64_t kind;
};
std::vector<ActivationRecord> g_activations;

void RecordActivation(void*, void*, const PlatformHost::ActivationEvent* event)
{
    g_activations.push_back({event->window, event->kind});
}

TEST_F(PlatformTickTest, ActivationListenersHearSwitchesAwayAndBack)
{
    const host::WindowHandle gameWindow = GpuDevice::Get()->GetWindowHandle();
    ASSERT_EQ(app->registeredWindowCount, 1u);
    g_activeWindow = gameWindow;
    app->SetActiveWindowQuery(ActiveWindow);
    g_activations.clear();
    void* listener = app->AddActivationListener(RecordActivation, nullptr, nullptr, 0);
    ASSERT_NE(listener, nullptr);

    app->Tick();  // the first active window is reported in the first tick
    ASSERT_EQ(g_activations.size(), 1u);
    EXPECT_EQ(g_activations[0].kind, PlatformHost::kActivated);
    app->Tick();
    EXPECT_EQ(g_activations.size(), 1u);

    g_activeWindow = 0xDEAD;  // another program
    app->Tick();
    ASSERT_EQ(g_activations.size(), 2u);
    EXPECT_EQ(g_activations[1].window, gameWindow);
    EXPECT_EQ(g_activations[1].kind, PlatformHost::kDeactivated);

    g_activeWindow = gameWindow;
    app->Tick();
    ASSERT_EQ(g_activations.size(), 3u);
    EXPECT_EQ(g_activations[2].window, gameWindow);
    EXPECT_EQ(g_activations[2].kind, PlatformHost::kActivated);

    app->RemoveActivationListener(listener);
    g_activeWindow = 0xDEAD;
    app->Tick();
    EXPECT_EQ(g_activations.size(), 3u);
}

std::vector<intptr_t> g_heard;

void RecordListener(void* context, void*, const PlatformHost::ActivationEvent*)
{
    g_heard.push_back(reinterpret_cast<intptr_t>(context));
}

TEST_F(PlatformTickTest, ListenersBeyondThePreallocatedEightStillWork)
{
    const host::WindowHandle gameWindow = GpuDevice::Get()->GetWindowHandle();
    g_activeWindow = gameWindow;
    app->SetActiveWindowQuery(ActiveWindow);
    g_heard.clear();
    std::vector<void*> listeners;
    std::vector<intptr_t> all;
    for (intptr_t i = 0; i < 12; ++i) {
        listeners.push_back(app->AddActivationListener(RecordListener, reinterpret_cast<void*>(i), nullptr, 0));
        ASSERT_NE(listeners.back(), nullptr) << i;
        all.push_back(i);
    }
    app->Tick();  // the activation reaches every listener, the four past the first eight too
    std::vector<intptr_t> heard = g_heard;
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, all);

    // Removing one of the first eight and one past them leaves the others listening.
    app->RemoveActivationListener(listeners[3]);
    app->RemoveActivationListener(listeners[10]);
    g_heard.clear();
    g_activeWindow = 0xDEAD;
    app->Tick();
    heard = g_heard;
    std::sort(heard.begin(), heard.end());
    all.erase(std::find(all.begin(), all.end(), 10));
    all.erase(std::find(all.begin(), all.end(), 3));
    EXPECT_EQ(heard, all);

    for (size_t i = 0; i < listeners.size(); ++i)
        if (i != 3 && i != 10) app->RemoveActivationListener(listeners[i]);
    g_heard.clear();
    g_activeWindow = gameWindow;
    app->Tick();
    EXPECT_TRUE(g_heard.empty());
    EXPECT_EQ(app->AddActivationListener(RecordListener, nullptr, nullptr, 17), nullptr);
}

TEST_F(PlatformTickTest, AchievementBackEndIsToldOfChangesOnce)
{
    AchievementService* service = AchievementService::Get();
    ASSERT_NE(service, nullptr);
    AchievementBackEnd& backEnd = service->BackEnd();
    app->Tick();
    EXPECT_EQ(backEnd.updates, 0u);  // inactive back end
    backEnd.active = true;
    backEnd.changeCounter = 3;
    app->Tick();
    app->Tick();
    EXPECT_EQ(backEnd.notifications, 1u);
    EXPECT_EQ(backEnd.lastPassedCounter, 3u);
    EXPECT_EQ(backEnd.updates, 2u);
}

}  // namespace
