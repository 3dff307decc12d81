#include "gpu/FramePacing.h"
#include "gpu/GameWindow.h"
#include "gpu/GpuBufferPair.h"
#include "gpu/GpuDevice.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/GpuView.h"
#include "gpu/object/GpuResource.h"
#include "host/gpu/Resource.h"
#include "host/gpu/SwapChain.h"
#include "gpu/RenderWorkerContext.h"
#include "gpu/object/GpuObject.h"
#include "gpu/pipeline/BindingLayout.h"
#include "gpu/pipeline/BindingLayoutCache.h"
#include "gpu/tests/GpuDeviceFixture.h"
#include "host/clock/HostClock.h"
#include "host/gpu/Device.h"
#include "host/gpu/Factory.h"
#include "host/gpu/SystemProfile.h"
#include "host/gpu/DisplayConfiguration.h"
#include "host/gpu/Fence.h"
#include "host/gpu/Present.h"
#include "host/gpu/Scheduler.h"
#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(FramePacingTest, SyncIntervalTable)
{
    struct Case {
        bool vsync;
        RefreshRate rate;
        uint32_t numerator;
        uint32_t denominator;
        uint32_t expected;
    } cases[] = {
        {true, {60, 1}, 30, 1, 2},
        {true, {144, 1}, 30, 1, 4},  // 4.8 rounds down
        {true, {240, 1}, 30, 1, 4},  // 8 held to 4
        {true, {60, 1}, 144, 1, 1},  // 0 raised to 1
        {true, {60, 1}, 0, 60, 1},   // no limit
        {true, {5994, 100}, 2997, 100, 2},
        {false, {60, 1}, 30, 1, 0},
        {false, {60, 1}, 0, 60, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeSyncInterval(c.vsync, c.rate, c.numerator, c.denominator), c.expected)
            << c.rate.numerator << "/" << c.rate.denominator << " at " << c.numerator << "/" << c.denominator;
}

// A clock that only moves when the limiter sleeps or yields; it records each sleep.
class FakeLimiterClock final : public FrameLimiterClock {
public:
    int64_t Now() override { return now; }
    void SleepMilliseconds(uint32_t milliseconds) override
    {
        sleeps.push_back(milliseconds);
        // A zero sleep still gives the time slice away.
        now += milliseconds == 0 ? kYieldUnits : int64_t{milliseconds} * kClockUnitsPerSecond / 1000;
    }
    void Yield() override
    {
        ++yields;
        now += kYieldUnits;
    }
    static constexpr int64_t kYieldUnits = 30;  // 100 microseconds
    int64_t now = 3000000;
    std::vector<uint32_t> sleeps;
    uint32_t yields = 0;
};

TEST(FramePacingTest, TheLimiterSleepsAllButTheLastMillisecondAndYieldsTheRest)
{
    FakeLimiterClock clock;
    // Long after the last paced frame: no wait at all.
    int64_t paced = PaceFrame(0, 30, 1, clock);
    EXPECT_EQ(paced, clock.now);
    EXPECT_TRUE(clock.sleeps.empty());
    EXPECT_EQ(clock.yields, 0u);

    // Right after: a 30/1 period is 10000 units (33.3 ms). 32 ms are slept at once, the last
    // 1.3 ms in small steps, the final millisecond only by yielding.
    const int64_t start = paced;
    paced = PaceFrame(paced, 30, 1, clock);
    ASSERT_FALSE(clock.sleeps.empty());
    EXPECT_EQ(clock.sleeps[0], 32u);
    for (size_t i = 1; i < clock.sleeps.size(); ++i)
        EXPECT_EQ(clock.sleeps[i], 0u);
    EXPECT_GT(clock.yields, 0u);
    EXPECT_GE(paced - start, 10000);
    EXPECT_LT(paced - start, 10000 + FakeLimiterClock::kYieldUnits);

    // No limit: nothing waits.
    clock.sleeps.clear();
    EXPECT_EQ(PaceFrame(paced, 0, 60, clock), paced);
    EXPECT_EQ(PaceFrame(paced, 30, 0, clock), paced);
    EXPECT_TRUE(clock.sleeps.empty());
}

// An object of the live list that records the device's reset walks.
std::vector<std::string> g_walks;
class RecordingObject final : public GpuObject {
public:
    RecordingObject() : GpuObject(GpuObjectKind::kOther, 0) {}
    void OnDeviceLost() override { g_walks.push_back("lost"); }
    bool OnDeviceRestored() override
    {
        g_walks.push_back("restored");
        return true;
    }
};

// A started device with a fake limiter clock and the manual host clock, so that presents and
// pacing take no real time; the platform's shutdown order afterwards.
class GpuFrameCycleTest : public GpuDeviceFixture {
protected:
    void SetUp() override
    {
        g_walks.clear();
        host::InstallManualClock(10'000'000);
        host::gpu::SetDesktopVerticalRefresh(60);
        host::gpu::ResetPresentRecord();
        GpuDeviceFixture::SetUp();
        if (device != nullptr)
            device->SetFrameLimiterClock(&limiter);
    }
    void TearDown() override
    {
        GpuDeviceFixture::TearDown();
        host::gpu::SetDesktopVerticalRefresh(host::gpu::kUseDesktop);
        host::RemoveManualClock();
    }
    void Start(GpuDeviceDesc description = GpuDeviceDesc())
    {
        description.windowStyle &= ~kWindowStyleVisible;
        ASSERT_EQ(device->Initialize(description), 0);
    }
    void Frame()
    {
        device->BeginFrame();
        device->MidFrame();
        device->EndFrame();
    }
    FakeLimiterClock limiter;
};

TEST_F(GpuFrameCycleTest, TheFirstFrameEndSubmitsNothingAndStartsRunning)
{
    Start();
    EXPECT_EQ(device->GetDeviceState(), GpuDeviceState::kCreated);
    EXPECT_EQ(GpuDevice::CurrentFrameSlot(), 5u);
    Frame();
    EXPECT_EQ(device->GetDeviceState(), GpuDeviceState::kRunning);
    EXPECT_EQ(device->PresentedFrames(), 0u);
    EXPECT_EQ(device->GetFrameNumber(), 0u);
    EXPECT_EQ(device->TranslatedFrames(), 1u);
    EXPECT_EQ(GpuDevice::CurrentFrameSlot(), 0u);
    EXPECT_EQ(GpuDevice::NextFrameSlot(), 1u);
    Frame();
    EXPECT_EQ(device->PresentedFrames(), 1u);
    EXPECT_EQ(device->GetFrameNumber(), 1u);
    EXPECT_EQ(device->GetFrameCounter(), 1u);
    EXPECT_EQ(host::gpu::GetPresentRecord().count, 1u);
    EXPECT_EQ(host::gpu::GetPresentRecord().lastWindow, device->GetWindowHandle());
    EXPECT_EQ(device->GetNativeDevice()->GetValidator().ErrorCount(), 0u);
}

TEST_F(GpuFrameCycleTest, AHundredFramesAtALimitOf30)
{
    GpuDeviceDesc description;
    description.frameRateNumerator = 30;
    description.frameRateDenominator = 1;
    Start(description);
    for (int frame = 0; frame < 100; ++frame) {
        const size_t sleepsBefore = limiter.sleeps.size();
        const int64_t before = limiter.now;
        Frame();
        if (frame >= 2) {
            // Each paced frame sleeps 32 ms at once, then in zero steps to the period's end.
            ASSERT_GT(limiter.sleeps.size(), sleepsBefore) << frame;
            EXPECT_EQ(limiter.sleeps[sleepsBefore], 32u) << frame;
            EXPECT_GE(limiter.now - before, 10000) << frame;
        }
    }
    EXPECT_EQ(device->PresentedFrames(), 99u);
    EXPECT_EQ(device->TranslatedFrames(), 100u);
    // 60 Hz at 30 frames a second: every present waits two blanks.
    EXPECT_EQ(device->LastSyncInterval(), 2u);
    EXPECT_EQ(host::gpu::GetPresentRecord().lastSyncInterval, 2u);
    // The next middle step waits until the workers have translated the last frame.
    device->BeginFrame();
    device->MidFrame();
    for (uint32_t worker = 0; worker < device->GetRenderWorkerCount(); ++worker)
        EXPECT_EQ(device->GetRenderWorkerContext(worker)->TranslatedFrames(), 100u) << worker;
    EXPECT_EQ(device->GetNativeDevice()->GetValidator().ErrorCount(), 0u);
}

TEST_F(GpuFrameCycleTest, TheLastWorkerCopiesTheSceneTargetIntoThePresentedBackBuffer)
{
    Start();
    GameWindow* window = device->GetMainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->SwapChain(), nullptr);
    const GpuView* sceneView = window->SceneView(0);
    ASSERT_NE(sceneView, nullptr);
    host::gpu::Resource* scene =
        static_cast<const GpuTextureImpl*>(sceneView->Resource()->Implementation())->NativeResource(0);
    ASSERT_NE(scene, nullptr);
    const host::gpu::SubresourceLayout& layout = scene->Layout(0);
    for (uint32_t y = 0; y < layout.height; ++y)
        for (uint32_t x = 0; x < layout.rowBytes; ++x)
            scene->Bytes()[layout.offset + uint64_t{y} * layout.rowPitch + x] = static_cast<uint8_t>(x * 3 + y * 7);
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    const std::vector<uint8_t>& presented = window->SwapChain()->LastPresentedImage();
    ASSERT_EQ(presented.size(), uint64_t{layout.rowBytes} * layout.height);
    bool same = true;
    for (uint32_t y = 0; y < layout.height && same; ++y)
        same = std::memcmp(presented.data() + uint64_t{y} * layout.rowBytes,
                           scene->Bytes() + layout.offset + uint64_t{y} * layout.rowPitch, layout.rowBytes) == 0;
    EXPECT_TRUE(same);
    EXPECT_EQ(device->GetNativeDevice()->GetValidator().ErrorCount(), 0u);
}

TEST_F(GpuFrameCycleTest, AHighDepthSceneIsDrawnIntoAnEightBitBackBufferThroughTheBackBufferPipeline)
{
    GpuDeviceDesc description;
    description.width = 32;
    description.height = 16;
    description.backBufferFormat = 0x81450;  // 10-bit channels, shown without HDR
    Start(description);
    GameWindow* window = device->GetMainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->IsHighDepth());
    ASSERT_FALSE(window->IsHdrDisplay());
    host::gpu::Resource* scene =
        static_cast<const GpuTextureImpl*>(window->SceneView(0)->Resource()->Implementation())->NativeResource(0);
    const host::gpu::SubresourceLayout& layout = scene->Layout(0);
    // Red and blue at full, green and alpha at 0: alpha is shown opaque.
    const uint32_t texel = 0x3FFu | (0x3FFu << 20);
    for (uint32_t y = 0; y < layout.height; ++y)
        for (uint32_t x = 0; x < layout.width; ++x)
            std::memcpy(scene->Bytes() + layout.offset + uint64_t{y} * layout.rowPitch + 4 * x, &texel, 4);
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    const std::vector<uint8_t>& presented = window->SwapChain()->LastPresentedImage();
    ASSERT_EQ(presented.size(), 32u * 16u * 4u);
    const uint8_t expected[4] = {255, 0, 255, 255};
    bool all = true;
    for (size_t i = 0; i < presented.size() && all; i += 4)
        all = std::memcmp(presented.data() + i, expected, 4) == 0;
    EXPECT_TRUE(all);
    EXPECT_EQ(device->GetNativeDevice()->GetValidator().ErrorCount(), 0u);
}

TEST_F(GpuFrameCycleTest, TheLimitTheGameAsksForIsTakenAtTheNextFrameEnd)
{
    GpuDeviceDesc description;
    description.vsync = 0;
    Start(description);
    Frame();
    Frame();
    EXPECT_TRUE(limiter.sleeps.empty());
    EXPECT_EQ(host::gpu::GetPresentRecord().lastSyncInterval, 0u);
    device->SetRequestedFrameRate(0, 0);  // the default: the desktop's 60/1
    Frame();
    EXPECT_EQ(device->GetFrameRateNumerator(), 60u);
    EXPECT_EQ(device->GetFrameRateDenominator(), 1u);
    Frame();
    ASSERT_FALSE(limiter.sleeps.empty());
    EXPECT_EQ(limiter.sleeps[0], 15u);  // 16.7 ms less the last millisecond
}

TEST_F(GpuFrameCycleTest, TheFenceOfAFrameIsAwaitedOneFrameLater)
{
    Start();
    device->GetNativeDevice()->GetScheduler().SetLag(std::chrono::milliseconds(50));
    Frame();
    // The frame before is always done. The one just submitted is still on its way when Frame()
    // returns, some hundred milliseconds of queue lag from done; a machine busy enough to keep this
    // thread off the processor that long can let it finish first, so it must hold in at least one
    // frame of four (a device that waited for the frame it just submitted holds it in none).
    int framesOnTheirWay = 0;
    for (int frame = 1; frame < 5; ++frame) {
        Frame();
        const uint64_t submitted = device->GetParityFenceValue((device->GetFrameNumber() - 1) & 1);
        const uint64_t previous = device->GetParityFenceValue(device->GetFrameNumber() & 1);
        const uint64_t completed = device->GetFrameFence()->GetCompletedValue();
        EXPECT_GE(completed, previous) << frame;
        EXPECT_GT(submitted, previous) << frame;
        framesOnTheirWay += completed < submitted ? 1 : 0;
    }
    EXPECT_GE(framesOnTheirWay, 1);
    device->GetNativeDevice()->GetScheduler().SetLag(std::chrono::microseconds(0));
    EXPECT_EQ(device->GetNativeDevice()->GetValidator().ErrorCount(), 0u);
}

TEST_F(GpuFrameCycleTest, ALostSwapChainResetsEveryLiveObjectAndSkipsTranslationOnce)
{
    Start();
    RecordingObject* object = NewGpuObject<RecordingObject>();
    GpuObject::AddToLiveList(object);
    static std::vector<std::string>* walks = &g_walks;
    int marker = 0;
    device->DeviceReleaseCallbacks().Add([](void*, void*) { walks->push_back("release"); }, &marker);
    device->DeviceRecreateCallbacks().Add([](void*, void*) { walks->push_back("recreate"); }, &marker);
    Frame();
    Frame();
    const uint64_t translated = device->TranslatedFrames();
    const uint64_t presented = device->PresentedFrames();

    device->GetMainWindow()->SetDeviceLost();
    device->AddPendingEvent(device->GetMainWindow());
    Frame();
    // The frame before was still submitted; this one is not translated.
    EXPECT_EQ(device->PresentedFrames(), presented + 1);
    EXPECT_EQ(device->TranslatedFrames(), translated);
    EXPECT_EQ(device->GetDeviceState(), GpuDeviceState::kCreated);
    EXPECT_FALSE(device->IsResetRequested());
    ASSERT_GE(g_walks.size(), 4u);
    EXPECT_EQ(g_walks.front(), "release");
    EXPECT_EQ(g_walks.back(), "recreate");
    EXPECT_EQ(std::count(g_walks.begin(), g_walks.end(), "lost"), 1);
    EXPECT_EQ(std::count(g_walks.begin(), g_walks.end(), "restored"), 1);

    // Back to running: nothing submitted at that frame end, translation again.
    Frame();
    EXPECT_EQ(device->GetDeviceState(), GpuDeviceState::kRunning);
    EXPECT_EQ(device->PresentedFrames(), presented + 1);
    EXPECT_EQ(device->TranslatedFrames(), translated + 1);
    Frame();
    EXPECT_EQ(device->PresentedFrames(), presented + 2);
    object->Release();
    EXPECT_EQ(device->GetNativeDevice()->GetValidator().ErrorCount(), 0u);
}

TEST_F(GpuFrameCycleTest, ChangedAdaptersAreChosenAgainAtTheFrameEnd)
{
    Start();
    Frame();
    const uint64_t key = device->GetAdapters().AdapterKey();
    host::gpu::SignalAdaptersChanged();
    ASSERT_FALSE(device->GetAdapters().GetFactory()->IsCurrent());
    Frame();
    ASSERT_NE(device->GetAdapters().GetFactory(), nullptr);
    EXPECT_TRUE(device->GetAdapters().GetFactory()->IsCurrent());
    EXPECT_EQ(device->GetAdapters().AdapterKey(), key);
    EXPECT_EQ(device->GetDeviceState(), GpuDeviceState::kRunning);
    host::gpu::ResetSystemProfile();
}

TEST_F(GpuFrameCycleTest, TheUploadRingStartsEachFrameOnA256ByteBoundaryAndWraps)
{
    GpuDeviceDesc description;
    description.uploadMemorySize = 4096;
    Start(description);
    device->UploadWritePosition().store(1000);
    Frame();
    EXPECT_EQ(device->UploadBytesLastFrame(), 1024u);
    EXPECT_EQ(device->UploadParity(), 1u);
    EXPECT_EQ(device->UploadParityStart(1), 1024u);
    // A position exactly at the ring's end wraps to its start.
    device->UploadWritePosition().store(4096);
    Frame();
    EXPECT_EQ(device->UploadBytesLastFrame(), 4096u - 1024u);
    EXPECT_EQ(device->UploadParity(), 0u);
    EXPECT_EQ(device->UploadParityStart(0), 0u);
    EXPECT_EQ(device->UploadWritePosition().load(), 0u);
}

TEST_F(GpuFrameCycleTest, OverflowBlocksGetGpuBuffersInTheirFramesSlot)
{
    Start();
    ASSERT_NE(device->GetUploadRingBuffers(), nullptr);
    EXPECT_TRUE(device->GetUploadRingBuffers()->Exists());
    EXPECT_EQ(device->GetUploadRingBuffers()->Size(), device->GetUploadSize());
    Frame();
    Frame();
    // Two blocks this frame: its slot gets a pair of two blocks' size.
    device->BeginFrame();
    ASSERT_NE(device->AllocateOverflowUpload(4 << 20 >> 1), nullptr);
    ASSERT_NE(device->AllocateOverflowUpload(3 << 20), nullptr);
    device->MidFrame();
    device->EndFrame();
    const uint32_t slot = device->GetFrameNumber() % 4;
    ASSERT_TRUE(device->GetOverflowBuffers(slot)->Exists());
    EXPECT_EQ(device->GetOverflowBuffers(slot)->Size(), 8u << 20);
    // When the slot comes round with a frame that needed none, its pair goes.
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_EQ(device->GetFrameNumber() % 4, slot);
    EXPECT_FALSE(device->GetOverflowBuffers(slot)->Exists());
    EXPECT_EQ(device->GetNativeDevice()->GetValidator().ErrorCount(), 0u);
}

TEST_F(GpuFrameCycleTest, ShutdownStopsTheRenderWorkers)
{
    Start();
    EXPECT_EQ(device->RunningRenderWorkerThreads(), 7u);
    Frame();
    device->Shutdown();
    EXPECT_EQ(device->RunningRenderWorkerThreads(), 0u);
    EXPECT_EQ(device->GetRenderWorkerContext(0), nullptr);
}

TEST_F(GpuFrameCycleTest, WithoutParallelTranslationTheMainThreadTranslates)
{
    GpuDeviceDesc description;
    description.parallelTranslation = 0;
    Start(description);
    Frame();
    Frame();
    for (uint32_t worker = 0; worker < 7; ++worker)
        EXPECT_EQ(device->GetRenderWorkerContext(worker)->TranslatedFrames(), 2u) << worker;
    EXPECT_EQ(device->GetNativeDevice()->GetValidator().ErrorCount(), 0u);
}

}  // namespace

namespace binding_layout_purge_test {

class GpuBindingLayoutPurgeTest : public GpuFrameCycleTest {};

TEST_F(GpuBindingLayoutPurgeTest, TheMiddleOfTheFrameDropsLayoutsOnlyTheCacheHolds)
{
    Start();
    BindingLayoutCache* layouts = device->GetBindingLayoutCache();
    ASSERT_NE(layouts, nullptr);
    uint8_t description[BindingLayout::kDescriptionBytes] = {};
    BindingLayout* held = layouts->Acquire(description, nullptr);
    description[0] = 1;
    BindingLayout* dropped = layouts->Acquire(description, nullptr);
    ASSERT_NE(held, nullptr);
    ASSERT_NE(dropped, nullptr);
    dropped->Release();
    EXPECT_EQ(layouts->EntryCount(), 2u);
    Frame();
    EXPECT_EQ(layouts->EntryCount(), 1u);
    held->Release();
}

}  // namespace binding_layout_purge_test
