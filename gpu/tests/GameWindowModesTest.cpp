#include "gpu/GameWindow.h"
#include "gpu/GpuDevice.h"
#include "gpu/GpuMonitors.h"
#include "gpu/GpuView.h"
#include "gpu/object/GpuResource.h"
#include "gpu/tests/GpuDeviceFixture.h"
#include "host/gpu/Present.h"
#include "host/gpu/Resource.h"
#include "host/gpu/SwapChain.h"
#include "host/gpu/SystemProfile.h"
#include "host/thread/HostThread.h"
#include "host/window/WindowSystem.h"
#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

std::vector<std::pair<int32_t, int32_t>>& SizeMessages()
{
    static std::vector<std::pair<int32_t, int32_t>> sizes;
    return sizes;
}

int64_t RecordSizes(host::WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    if (message == host::kMsgSize)
        SizeMessages().emplace_back(static_cast<int32_t>(lParam & 0xFFFF), static_cast<int32_t>((lParam >> 16) & 0xFFFF));
    return host::DefaultWindowProcedure(window, message, wParam, lParam);
}

// A device on an adapter with two side-by-side 1920 x 1080 outputs, the first listing two
// display modes, and a main window of 320 x 180.
class GameWindowModesTest : public GpuDeviceFixture {
protected:
    void SetUp() override
    {
        host::gpu::ResetSystemProfile();
        host::gpu::SystemProfile& system = host::gpu::EditSystemProfile();
        host::gpu::AdapterProfile adapter;
        host::gpu::OutputProfile first;
        first.deviceName = "\\\\.\\DISPLAY1";
        first.modes = {{1280, 720, 60, 1, 28, 0, 0, false}, {1920, 1080, 60, 1, 28, 0, 0, false}};
        host::gpu::OutputProfile second = first;
        second.deviceName = "\\\\.\\DISPLAY2";
        second.left = 1920;
        second.right = 3840;
        adapter.outputs = {first, second};
        system.adapters = {adapter};
        system.tearingSupported = true;
        SizeMessages().clear();
        GpuDeviceFixture::SetUp();
    }
    void TearDown() override
    {
        host::gpu::SetPresentsOccluded(false);
        GpuDeviceFixture::TearDown();
        host::gpu::ResetSystemProfile();
    }

    GameWindow* Start(uint32_t style = kWindowStyleOverlappedVisible)
    {
        GpuDeviceDesc description;
        description.width = 320;
        description.height = 180;
        description.windowStyle = style;
        description.windowProcedure = RecordSizes;
        if (device->Initialize(description) < 0)
            return nullptr;
        return device->GetMainWindow();
    }
    uint64_t OutputId(uint32_t index)
    {
        host::gpu::Output output;
        device->GetAdapters().Adapter().EnumOutputs(index, &output);
        return GetOutputId(&output);
    }
    // The device's frame end, where reported windows are updated.
    void UpdateWindows() { device->UpdatePendingWindows(); }
};

TEST_F(GameWindowModesTest, TheMainWindowHasASwapChainBackBufferTargetsAndASceneTarget)
{
    GameWindow* window = Start();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->SwapChain(), nullptr);
    for (uint32_t i = 0; i < 2; ++i) {
        ASSERT_NE(window->BackBuffer(i), nullptr);
        // Render-target descriptors carry heap selector 2.
        EXPECT_EQ(static_cast<uint32_t>(window->BackBufferViewId(i)) >> 28, 2u);
        EXPECT_NE(device->GetCpuDescriptorHandle(window->BackBufferViewId(i)).ptr, 0u);
    }
    EXPECT_EQ(window->BackBuffer(2), nullptr);
    EXPECT_EQ(window->BackBufferViewId(2), -1);
    for (uint32_t i = 0; i < 3; ++i)
        ASSERT_NE(window->SceneView(i), nullptr);
    EXPECT_EQ(window->SceneView(0)->Texture(), window->SceneView(2)->Texture());
    EXPECT_EQ(window->ShowState(), GameWindow::kShowStateShown);
    EXPECT_TRUE(host::IsHostWindowVisible(window->Handle()));
    EXPECT_FALSE(window->IsHighDepth());
}

TEST_F(GameWindowModesTest, ACentredPositionCentresTheClientAreaOnThePrimaryScreen)
{
    GameWindow* window = Start();
    ASSERT_NE(window, nullptr);
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    host::GetPrimaryScreenSize(&screenWidth, &screenHeight);
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(host::GetHostWindowPosition(window->Handle(), &x, &y));
    EXPECT_EQ(x, (screenWidth - 320) / 2);
    EXPECT_EQ(y, (screenHeight - 180) / 2);
}

TEST_F(GameWindowModesTest, ASizeReportedWhileDraggingIsAppliedOnceAtTheEndOfTheDrag)
{
    GameWindow* window = Start();
    ASSERT_NE(window, nullptr);
    UpdateWindows();
    GpuView* views[3] = {window->SceneView(0), window->SceneView(1), window->SceneView(2)};
    GpuResource* texture = views[0]->Texture();
    const host::WindowHandle handle = window->Handle();

    host::SendWindowMessage(handle, host::kMsgEnterSizeMove, 0, 0);
    host::SendWindowMessage(handle, host::kMsgSize, host::kSizeRestored, (200 << 16) | 400);
    EXPECT_EQ(window->NewClientWidth(), 400u);
    EXPECT_FALSE(window->IsSizeChanged());
    EXPECT_EQ(device->PendingWindowCount(), 0u);
    host::SendWindowMessage(handle, host::kMsgExitSizeMove, 0, 0);
    EXPECT_TRUE(window->IsSizeChanged());
    EXPECT_EQ(device->PendingWindowCount(), 1u);

    UpdateWindows();
    EXPECT_EQ(window->ClientWidth(), 400u);
    EXPECT_EQ(window->ClientHeight(), 200u);
    host::gpu::SwapChainDesc1 desc;
    ASSERT_EQ(window->SwapChain()->GetDesc1(&desc), host::gpu::kOk);
    EXPECT_EQ(desc.width, 400u);
    EXPECT_EQ(desc.height, 200u);
    EXPECT_EQ(window->BackBuffer(0)->GetDesc().width, 400u);
    // The same view objects and texture handle, over a new resource of the new size.
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(window->SceneView(i), views[i]);
    EXPECT_EQ(window->SceneView(0)->Texture(), texture);
    EXPECT_EQ(window->RequestedClientWidth(), 400u);
    EXPECT_TRUE(device->GetNativeDevice()->GetValidator().TakeErrors().empty());
}

TEST_F(GameWindowModesTest, AResizeToTheCurrentSizeLeavesTheSwapChainAlone)
{
    GameWindow* window = Start();
    ASSERT_NE(window, nullptr);
    UpdateWindows();
    host::gpu::Resource* buffer = window->BackBuffer(0);
    host::SendWindowMessage(window->Handle(), host::kMsgSize, host::kSizeRestored, (180 << 16) | 320);
    UpdateWindows();
    EXPECT_EQ(window->BackBuffer(0), buffer);
    EXPECT_FALSE(window->IsSizeChanged());
}

TEST_F(GameWindowModesTest, AFullscreenRequestForAModeTheOutputDoesNotListChangesNothing)
{
    GameWindow* window = Start();
    ASSERT_NE(window, nullptr);
    UpdateWindows();
    DisplayModeInfo unlisted{1600, 900, 60, 1, 0, 0};
    window->RequestFullscreen(OutputId(0), unlisted);
    EXPECT_FALSE(window->IsModeChangePending());
    EXPECT_EQ(window->RequestedMode(), GameWindow::kModeWindowed);
    UpdateWindows();
    EXPECT_EQ(window->WindowMode(), GameWindow::kModeWindowed);
}

TEST_F(GameWindowModesTest, FullscreenAppliesOnlyInUpdateAndStaysWindowedInTheBackground)
{
    struct Case {
        const char* name;
        bool foreground;
    };
    for (const Case& c : {Case{"foreground", true}, Case{"background", false}}) {
        SCOPED_TRACE(c.name);
        GameWindow* window = Start();
        ASSERT_NE(window, nullptr);
        UpdateWindows();
        host::SetActiveHostWindow(c.foreground ? window->Handle() : host::kNoWindow);
        const DisplayModeInfo mode{1280, 720, 60, 1, 0, 0};
        window->RequestFullscreen(OutputId(0), mode);
        EXPECT_TRUE(window->IsModeChangePending());
        EXPECT_EQ(window->WindowMode(), GameWindow::kModeWindowed);
        UpdateWindows();
        EXPECT_EQ(window->WindowMode(), GameWindow::kWindowModeExclusive);
        EXPECT_EQ(window->ClientWidth(), 1280u);
        EXPECT_EQ(window->ClientHeight(), 720u);
        EXPECT_EQ(window->CurrentOutputId(), OutputId(0));
        EXPECT_EQ(window->SwapChain()->FullscreenOutput() != nullptr, c.foreground);
        EXPECT_EQ(window->SwapChain()->TargetMode().width, 1280u);
        EXPECT_EQ(window->PresentRefreshRate(), (RefreshRate{60, 1}));
        host::SetActiveHostWindow(host::kNoWindow);
        device->Shutdown();
        device->ReleaseNativeDevice();
    }
}

TEST_F(GameWindowModesTest, BorderlessOnAnotherOutputRestoresAtTheSmallSizeThenCoversThatOutput)
{
    GameWindow* window = Start();
    ASSERT_NE(window, nullptr);
    UpdateWindows();
    window->RequestBorderless(OutputId(0), 320, 180);
    UpdateWindows();
    ASSERT_EQ(window->WindowMode(), GameWindow::kModeBorderless);
    EXPECT_TRUE(host::IsHostWindowBorderless(window->Handle()));
    EXPECT_EQ(window->CurrentOutputId(), OutputId(0));
    EXPECT_EQ(window->ClientWidth(), 1920u);

    SizeMessages().clear();
    window->RequestBorderless(OutputId(1), 320, 180);
    UpdateWindows();
    EXPECT_EQ(window->CurrentOutputId(), OutputId(1));
    ASSERT_GE(SizeMessages().size(), 2u);
    EXPECT_EQ(SizeMessages()[0], (std::pair<int32_t, int32_t>(640, 360)));
    EXPECT_EQ(SizeMessages().back(), (std::pair<int32_t, int32_t>(1920, 1080)));
    int32_t x = 0;
    int32_t y = 0;
    host::GetHostWindowPosition(window->Handle(), &x, &y);
    EXPECT_EQ(x, 1920);
    EXPECT_EQ(y, 0);

    window->RequestWindowed(400, 300, OutputId(0));
    UpdateWindows();
    EXPECT_EQ(window->WindowMode(), GameWindow::kModeWindowed);
    EXPECT_FALSE(host::IsHostWindowBorderless(window->Handle()));
    EXPECT_EQ(window->ClientWidth(), 400u);
    EXPECT_EQ(window->ClientHeight(), 300u);
    // Centred on the first output.
    host::GetHostWindowPosition(window->Handle(), &x, &y);
    EXPECT_EQ(x, (1920 - 400) / 2);
    EXPECT_EQ(y, (1080 - 300) / 2);
}

TEST_F(GameWindowModesTest, ImmediatePresentsTearExceptInExclusiveFullscreen)
{
    GameWindow* window = Start();
    ASSERT_NE(window, nullptr);
    UpdateWindows();
    host::gpu::ResetPresentRecord();
    ASSERT_EQ(window->Present(0), host::gpu::kOk);
    EXPECT_EQ(host::gpu::GetPresentRecord().lastFlags, host::gpu::kPresentAllowTearing);
    ASSERT_EQ(window->Present(1), host::gpu::kOk);
    EXPECT_EQ(host::gpu::GetPresentRecord().lastFlags, 0u);

    host::SetActiveHostWindow(window->Handle());
    window->RequestFullscreen(OutputId(0), DisplayModeInfo{1280, 720, 60, 1, 0, 0});
    UpdateWindows();
    ASSERT_EQ(window->WindowMode(), GameWindow::kWindowModeExclusive);
    ASSERT_EQ(window->Present(0), host::gpu::kOk);
    EXPECT_EQ(host::gpu::GetPresentRecord().lastFlags, 0u);
    host::SetActiveHostWindow(host::kNoWindow);
}

TEST(OccludedPresentSleepTest, SleepsAboutOneRefreshPerInterval)
{
    struct Case {
        uint32_t interval;
        RefreshRate rate;
        uint32_t milliseconds;
    };
    const Case cases[] = {
        {1, {5994, 100}, 16}, {2, {5994, 100}, 33}, {1, {60, 1}, 16}, {1, {144000, 1000}, 6},
        {0, {60, 1}, 0},      {5, {60, 1}, 0},      {1, {120, 0}, 8},
        // A zero numerator sleeps as at 60 Hz instead of dividing by zero.
        {1, {0, 1}, 16},      {4, {0, 0}, 66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << " at " << c.rate.numerator << "/" << c.rate.denominator);
        EXPECT_EQ(OccludedPresentSleep(c.interval, c.rate), c.milliseconds);
    }
}

TEST_F(GameWindowModesTest, AnOccludedPresentSleepsInsteadOfPresenting)
{
    GameWindow* window = Start();
    ASSERT_NE(window, nullptr);
    const uint64_t before = window->SwapChain()->PresentCount();
    host::gpu::SetPresentsOccluded(true);
    EXPECT_EQ(window->Present(1), host::gpu::kOk);
    EXPECT_EQ(window->SwapChain()->PresentCount(), before);
    EXPECT_EQ(window->LastOccludedSleep(), OccludedPresentSleep(1, window->PresentRefreshRate()));
}

TEST_F(GameWindowModesTest, AnHdrOutputGetsTheHdrColourSpaceAndMetadataWhereItPresentsThem)
{
    struct Case {
        const char* name;
        bool presents;
        uint32_t colorSpace;
        uint32_t metadataType;
    };
    for (const Case& c : {Case{"presents HDR", true, 12, host::gpu::kHdrMetadataTypeHdr10},
                          Case{"no present support", false, 0, host::gpu::kHdrMetadataTypeNone}}) {
        SCOPED_TRACE(c.name);
        for (host::gpu::OutputProfile& output : host::gpu::EditSystemProfile().adapters[0].outputs) {
            output.colorSpace = host::gpu::kColorSpaceRgbFullG2084P2020;
            output.hdrPresentSupported = c.presents;
            output.maxLuminance = 1200.0f;
        }
        GameWindow* window = Start();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->IsHdrDisplay());
        host::gpu::SwapChainDesc1 desc;
        ASSERT_EQ(window->SwapChain()->GetDesc1(&desc), host::gpu::kOk);
        EXPECT_EQ(desc.format, 24u);
        EXPECT_EQ(window->OutputLuminance()[1], 1200.0f);
        EXPECT_EQ(window->SwapChain()->ColorSpace(), c.colorSpace);
        EXPECT_EQ(window->SwapChain()->HdrMetadataType(), c.metadataType);
        if (c.presents) {
            const host::gpu::HdrMetadataHdr10& metadata = window->SwapChain()->HdrMetadata();
            EXPECT_EQ(metadata.redPrimary[0], 35400);
            EXPECT_EQ(metadata.whitePoint[1], 16450);
            EXPECT_EQ(metadata.maxMasteringLuminance, 1000u);
            EXPECT_EQ(metadata.minMasteringLuminance, 10u);
            EXPECT_EQ(metadata.maxContentLightLevel, 2000);
            EXPECT_EQ(metadata.maxFrameAverageLightLevel, 500);
        }
        device->Shutdown();
        device->ReleaseNativeDevice();
    }
}

TEST_F(GameWindowModesTest, AWindowThatTurnsHdrWhileRunningIsRebuiltInTheHdrFormat)
{
    ASSERT_EQ(StartClock(), kResultOk);
    GameWindow* window = Start();
    ASSERT_NE(window, nullptr);
    UpdateWindows();
    ASSERT_FALSE(window->IsHdrDisplay());
    for (host::gpu::OutputProfile& output : host::gpu::EditSystemProfile().adapters[0].outputs)
        output.colorSpace = host::gpu::kColorSpaceRgbFullG2084P2020;
    // The first present after the check interval (0.1 s) notices the change and reports the window.
    host::SleepMilliseconds(120);
    ASSERT_EQ(window->Present(0), host::gpu::kOk);
    EXPECT_TRUE(window->IsHdrRecheckPending());
    UpdateWindows();
    EXPECT_TRUE(window->IsHdrDisplay());
    host::gpu::SwapChainDesc1 desc;
    ASSERT_EQ(window->SwapChain()->GetDesc1(&desc), host::gpu::kOk);
    EXPECT_EQ(desc.format, 24u);
    EXPECT_EQ(window->SwapChain()->ColorSpace(), 12u);
    StopClock();
}

TEST_F(GameWindowModesTest, AShowRequestIsAppliedByTheNextUpdate)
{
    GameWindow* window = Start(kWindowStyleOverlappedVisible & ~kWindowStyleVisible);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ShowState(), GameWindow::kShowStateHidden);
    EXPECT_FALSE(host::IsHostWindowVisible(window->Handle()));
    window->RequestShow();
    EXPECT_FALSE(host::IsHostWindowVisible(window->Handle()));
    UpdateWindows();
    EXPECT_EQ(window->ShowState(), GameWindow::kShowStateShown);
    EXPECT_TRUE(host::IsHostWindowVisible(window->Handle()));
}

}  // namespace

namespace {
std::vector<int32_t> g_presentFatalCodes;
}  // namespace

TEST_F(GameWindowModesTest, APresentOnALostDeviceMarksTheWindowAndTheFrameEndRecreatesTheSwapChain)
{
    g_presentFatalCodes.clear();
    GpuDevice::SetFatalReport([](int32_t code) { g_presentFatalCodes.push_back(code); });
    GameWindow* window = Start();
    ASSERT_NE(window, nullptr);
    for (const int32_t lost : {host::gpu::kDeviceRemoved, host::gpu::kDeviceHung, host::gpu::kDeviceReset,
                               host::gpu::kDriverInternalError}) {
        SCOPED_TRACE(lost);
        ASSERT_NE(window->SwapChain(), nullptr);
        for (uint32_t i = 0; i < 3; ++i)
            ASSERT_EQ(window->Present(0), host::gpu::kOk);
        ASSERT_GE(window->SwapChain()->PresentCount(), 3u);
        device->GetNativeDevice()->RemoveDevice(lost);
        EXPECT_EQ(window->Present(1), host::gpu::kOk);
        EXPECT_TRUE(window->IsDeviceLost());
        EXPECT_GE(device->PendingWindowCount(), 1u);
        // The device works again (a driver reset); the frame end updates the window, which asks
        // for the reset, and the reset makes the swap chain again.
        device->GetNativeDevice()->RemoveDevice(host::gpu::kOk);
        device->EndFrame();
        EXPECT_FALSE(window->IsDeviceLost());
        EXPECT_FALSE(device->IsResetRequested());
        ASSERT_NE(window->SwapChain(), nullptr);
        EXPECT_EQ(window->SwapChain()->PresentCount(), 0u);  // a new one
        EXPECT_EQ(window->Present(1), host::gpu::kOk);
    }
    // Any other failure is still the error report's.
    EXPECT_FALSE(IsDeviceLostResult(host::gpu::kInvalidCall));
    EXPECT_TRUE(g_presentFatalCodes.empty());
    GpuDevice::SetFatalReport(nullptr);
}
