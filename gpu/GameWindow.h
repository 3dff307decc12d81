#pragma once
// GameWindow: the one top-level window the game draws into, owned by the GPU device: the host
// window, its swap chain and back buffers, a window-sized scene target with three views, and the
// state machine of the three window modes (0 windowed, 1 borderless on a chosen output, 2
// exclusive full screen on a chosen output in a chosen display mode).
//
// Mode changes, resizes and display changes are never applied where they are noticed: the
// window procedure, the settings screen and the present path only set request bytes and report
// the window to the device (GpuDevice::AddPendingEvent); the device calls Update for each
// reported window at the end of the frame, on the main thread, between frames.
//
// Reference counted like every GpuObject and listed in the GPU live list while it exists.
// Requests may come from any thread; everything else runs on the main thread.
#include "gpu/GpuDeviceDesc.h"
#include "gpu/GpuDisplayModes.h"
#include "gpu/object/GpuObject.h"
#include "host/gpu/Output.h"
#include "host/window/Cursor.h"
#include "platform/core/Result.h"

#include <atomic>
#include <cstdint>

namespace host::gpu {
class Resource;
class SwapChain;
}
class GpuView;

// What a game window is created from; copied whole into the window.
struct GameWindowDesc {
    uint32_t width = 0;  // client size
    uint32_t height = 0;
    uint32_t format = 660560;  // back-buffer format code; byte 2 is the format family
    uint32_t sampleCount = 1;
    uint32_t sampleQuality = 0;
    uint32_t backBufferCount = 2;  // 1 to 4
    host::WindowProcedure hook = nullptr;  // gets every message after the window's own handling
    const char* className = "";
    const char* title = "";
    host::WindowHandle parent = host::kNoWindow;
    uint32_t icon = 0;
    uint32_t style = 0;  // WS_VISIBLE asks for a show once the swap chain exists
    uint32_t extendedStyle = 0;
    int32_t x = GpuDeviceDesc::kPositionCentred;  // of the outer window; the centred value centres it
    int32_t y = GpuDeviceDesc::kPositionCentred;
};

// The window description of a device description: its size, format, hook, names, parent, icon,
// styles and position, one sample and two back buffers.
GameWindowDesc MakeGameWindowDesc(const GpuDeviceDesc& description);

class GameWindow final : public GpuObject {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    static constexpr uint32_t kMaxBackBuffers = 4;
    static constexpr uint8_t kModeWindowed = 0;
    static constexpr uint8_t kModeBorderless = 1;
    static constexpr uint8_t kWindowModeExclusive = 2;
    // Show commands Hide may save: hidden, shown, shown maximised.
    static constexpr int32_t kShowHidden = 0;
    static constexpr int32_t kShowNormal = 1;
    static constexpr int32_t kShowMaximized = 3;
    // Show states.
    static constexpr int32_t kShowStateHidden = 0;
    static constexpr int32_t kShowStateRequested = 1;
    static constexpr int32_t kShowStateShown = 2;
    // Size a borderless window is restored to before it moves to another output.
    static constexpr int32_t kRestoreWidth = 640;
    static constexpr int32_t kRestoreHeight = 360;
    // Clock units (1/300000 s) between two HDR checks of a present.
    static constexpr int64_t kDisplayCheckInterval = 30000;

    // Every field at its starting value; no system call.
    GameWindow();

    // Makes the host window, then (on the native device) the swap chain and the scene target.
    bool Create(const GameWindowDesc& description);

    // Asks for exclusive full screen on the output in that mode; nothing when the output does
    // not list the mode.
    void RequestFullscreen(uint64_t outputId, const DisplayModeInfo& mode);
    void RequestWindowed(uint32_t width, uint32_t height, uint64_t outputId);
    void RequestBorderless(uint64_t outputId, uint32_t width, uint32_t height);
    // Asks for the window to be shown by the next Update (the splash screen's close) and reports
    // it to the device. Only a window that was never shown nor asked takes the request: false
    // otherwise. Any thread.
    bool RequestShow();
    // Identity of the output holding the largest part of the client area (0 when none).
    uint64_t GetCurrentOutputId() const;
    // Applies what was requested since the last frame end; called only by the device.
    void Update();

    // The host window this game window draws into, for windows whose host window was made
    // elsewhere (tests).
    void AttachHandle(host::WindowHandle handle) { m_handle = handle; }
    // Presents the current back buffer, waiting for `syncInterval` vertical blanks (0: at once,
    // with tearing where the window allows it). The native result; a device lost under the
    // present (removed, hung, reset or a driver fault) is not a failure: the window marks itself
    // lost and reports itself, so that its Update asks the device to recreate its objects.
    int32_t Present(uint32_t syncInterval);
    // Whether presents without a sync interval may tear (never in exclusive full screen).
    void SetTearingSupported(bool supported) { m_tearingSupported = supported ? 1 : 0; }
    // Marks the swap chain lost: the next Update asks the device for a reset. Any thread.
    void SetDeviceLost() { m_deviceLost.store(1, std::memory_order_release); }
    bool IsDeviceLost() const { return m_deviceLost.load(std::memory_order_acquire) != 0; }
    // Lets the window give up its swap chain (OnDeviceLost) while the device changes beneath it.
    // With `saveShowState` the host window's show state is remembered and the window hidden,
    // so that no stale frame stays on screen.
    void Hide(bool saveShowState);
    // Makes the swap chain again (OnDeviceRestored) and shows the window as Hide found it; the
    // result of OnDeviceRestored.
    bool Restore();

    // Swap chain and scene target (native device only).
    bool CreateSwapChain();
    bool CreateSwapChainAndTarget();
    bool ResizeSwapChain();
    int32_t ApplyHdrSettings(float maximum, float minimum, float contentLevel, float frameAverage);
    void ReadOutputLuminance();
    void OnDeviceLost() override;
    // The slot whose upscaler may present generated frames through a swap chain of its own.
    static constexpr uint32_t kFrameGenerationSwapChainKind = 5;
    // Lets that upscaler drop what it made for the swap chain just released.
    void ReleaseFrameGenerationSwapChain();
    bool OnDeviceRestored() override;

    // Placement helpers, in screen coordinates.
    host::ScreenRect AdjustRect(const host::ScreenRect* client) const;
    host::ScreenRect GetClientScreenRect() const;
    // Top-left of the outer window that centres a client area of that size on the output (on the
    // primary screen without one).
    void ComputeCentredPosition(const host::gpu::Output* output, uint32_t width, uint32_t height, int32_t* x,
                                int32_t* y) const;
    void MoveToOutput(const host::gpu::Output* output);
    void RecentreIfOffscreen();
    // The largest centred 16:9 rectangle of the device's main window; false without one.
    static bool GetLetterbox16x9Rect(int32_t* x, int32_t* y, int32_t* width, int32_t* height);

    static int64_t WindowProc(host::WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);

    const GameWindowDesc& Description() const { return m_description; }
    host::WindowHandle Handle() const { return m_handle; }
    host::gpu::SwapChain* SwapChain() const { return m_swapChain; }
    host::gpu::Resource* BackBuffer(uint32_t index) const { return m_backBuffers[index]; }
    int32_t BackBufferViewId(uint32_t index) const { return m_backBufferViews[index]; }
    GpuView* SceneView(uint32_t index) const { return m_sceneViews[index]; }
    uint32_t RefreshNumerator() const { return m_desktopRefresh.numerator; }
    uint32_t RefreshDenominator() const { return m_desktopRefresh.denominator; }
    uint32_t FullscreenRefreshNumerator() const { return m_borderlessRefresh.numerator; }
    uint32_t FullscreenRefreshDenominator() const { return m_borderlessRefresh.denominator; }
    // The refresh rate presents wait for: the chosen mode's in exclusive full screen, else the
    // desktop's.
    RefreshRate PresentRefreshRate() const;
    uint32_t ClientWidth() const { return m_description.width; }
    uint32_t ClientHeight() const { return m_description.height; }
    uint8_t WindowMode() const { return m_mode; }
    uint8_t RequestedMode() const { return m_requestedMode; }
    const DisplayModeInfo& CurrentModeDesc() const { return m_currentModeDesc; }
    uint64_t CurrentOutputId() const { return m_currentOutputId; }
    bool IsHdrDisplay() const { return m_hdrActive != 0; }
    bool IsHighDepth() const { return m_highDepth != 0; }
    const float* OutputLuminance() const { return m_outputLuminance; }
    int32_t SavedShowCommand() const { return m_savedShowCommand; }
    int32_t ShowState() const { return m_showState.load(std::memory_order_acquire); }
    bool IsModeChangePending() const { return m_modeChangePending != 0; }
    bool IsSizeChanged() const { return m_sizeChanged != 0; }
    bool IsInSizeMove() const { return m_inSizeMove != 0; }
    bool IsHdrRecheckPending() const { return m_hdrRecheck != 0; }
    uint32_t NewClientWidth() const { return m_newSize[0]; }
    uint32_t NewClientHeight() const { return m_newSize[1]; }
    uint32_t RequestedClientWidth() const { return m_requestedSize[0]; }
    uint32_t RequestedClientHeight() const { return m_requestedSize[1]; }
    // Sleep of the last occluded present, in milliseconds.
    uint32_t LastOccludedSleep() const { return m_lastOccludedSleep; }

protected:
    ~GameWindow() override = default;
    // Leaves full screen, releases the back buffers, the swap chain, the host window and the
    // scene views.
    void ReleaseContents() override;
    // The window (its host window and swap chain) is destroyed on the main thread, four queue
    // steps after its last release; at once without the queue.
    bool ReleasesOnMainThread() const override { return true; }

private:
    void Report();
    bool FindTargetOutput(uint64_t outputId, host::gpu::Output* output) const;
    // The device's output overlapping `rect` most; false when none does.
    static bool FindOutputForRect(const host::ScreenRect& rect, host::gpu::Output* output);
    // 2 for an output under the rectangle in the HDR colour space, 1 for another, -1 for none.
    static int32_t GetOutputHdrState(const host::ScreenRect& rect);
    void ShowForMode();
    bool ApplyModeChange();
    void ReleaseBackBuffers();
    bool AcquireBackBuffers();
    bool MakeSceneTargetResource(host::gpu::Resource** resource) const;
    void ReleaseSceneViews();
    void RefreshDesktopRate();
    uint32_t SwapChainFormat() const;

    GameWindowDesc m_description{};
    GpuView* m_sceneViews[3] = {};
    float m_outputLuminance[3] = {};
    uint8_t m_highDepth = 0;
    uint8_t m_hdrActive = 0;
    host::WindowProcedure m_hook = nullptr;
    host::WindowHandle m_handle = host::kNoWindow;
    bool m_ownsHandle = false;
    host::gpu::SwapChain* m_swapChain = nullptr;
    host::gpu::Resource* m_backBuffers[kMaxBackBuffers] = {};
    int32_t m_backBufferViews[kMaxBackBuffers] = {-1, -1, -1, -1};
    RefreshRate m_desktopRefresh{1, 1};
    uint32_t m_appliedSize[2] = {};
    uint32_t m_requestedSize[2] = {};
    RefreshRate m_borderlessRefresh{1, 1};
    uint32_t m_newSize[2] = {};
    int32_t m_savedPosition[2] = {};
    uint8_t m_mode = 0;
    uint8_t m_requestedMode = 0;
    std::atomic<int32_t> m_showState{0};
    uint64_t m_currentOutputId = 0;
    uint64_t m_requestedOutputId = 0;
    uint64_t m_recentreOutputId = 0;
    host::gpu::Output m_currentOutput;
    bool m_hasCurrentOutput = false;
    DisplayModeInfo m_currentModeDesc{};
    DisplayModeInfo m_requestedModeDesc{};
    int64_t m_lastDisplayCheck = 0;
    uint8_t m_inSizeMove = 0;
    uint8_t m_sizeChanged = 0;
    std::atomic<uint8_t> m_deviceLost{0};
    uint8_t m_hdrRecheck = 0;
    uint8_t m_modeChangePending = 0;
    uint8_t m_destroyed = 0;
    uint8_t m_recentreRequest = 0;
    int32_t m_savedShowCommand = -1;
    uint8_t m_tearingSupported = 0;
    uint32_t m_lastOccludedSleep = 0;
};

// Milliseconds an occluded present sleeps instead of presenting: about one refresh per sync
// interval (0 for intervals outside 1-4); a rate with a zero numerator counts as 60 Hz.
uint32_t OccludedPresentSleep(uint32_t syncInterval, RefreshRate rate);
// Whether a present's result means the device was lost beneath it (removed, hung, reset or an
// internal driver error).
bool IsDeviceLostResult(int32_t result);

// Makes, creates and lists the window; null when memory is short or the creation fails (the
// creation's reference is then released and the window never listed).
GameWindow* CreateGameWindow(const GameWindowDesc& description);
