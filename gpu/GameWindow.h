#pragma once
// GameWindow: the game's main window as the GPU device layer holds it: the window handle, the
// swap chain and its back buffers, the display mode and the full-screen and HDR state. Made by
// CreateGameWindow while the device initialises, driven by the device every frame, listed in the
// GPU layer's live list while it exists. Reference counted like every GpuObject; main thread.
#include "gpu/GpuDeviceDesc.h"
#include "gpu/object/GpuObject.h"
#include "platform/core/Result.h"

#include <atomic>
#include <cstdint>

// A display mode of exclusive full screen.
struct FullscreenDisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshNumerator = 0;
    uint32_t refreshDenominator = 0;
    uint32_t format = 0;
    uint32_t scanlineOrdering = 0;
    uint32_t scaling = 0;
    uint8_t reserved[16] = {};
};

class GameWindow final : public GpuObject {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    static constexpr uint32_t kMaxBackBuffers = 4;
    static constexpr uint8_t kWindowModeExclusive = 2;
    // Show commands Hide may save: hidden, shown.
    static constexpr int32_t kShowHidden = 0;
    static constexpr int32_t kShowNormal = 1;

    // Every field at its starting value; no system call.
    GameWindow();

    // Takes the description: copies it, sizes the client area and the refresh rates from it.
    // Fails when the description asks for an empty client area.
    Result Create(const GpuDeviceDesc& description);

    // Applies what was requested since the last frame end; called only by the device.
    void Update();
    // The host window this game window draws into.
    void AttachHandle(host::WindowHandle handle) { m_handle = handle; }
    // Shows the finished frame, waiting for `syncInterval` vertical blanks (0: at once, with
    // tearing where the window allows it). The native result.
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

    const GpuDeviceDesc& Description() const { return m_description; }
    host::WindowHandle Handle() const { return m_handle; }
    void* SwapChain() const { return m_swapChain; }
    GpuObject* BackBuffer(uint32_t index) const { return m_backBuffers[index]; }
    int32_t BackBufferViewId(uint32_t index) const { return m_backBufferViewIds[index]; }
    uint32_t RefreshNumerator() const { return m_refreshNumerator; }
    uint32_t RefreshDenominator() const { return m_refreshDenominator; }
    uint32_t FullscreenRefreshNumerator() const { return m_fullscreenRefreshNumerator; }
    uint32_t FullscreenRefreshDenominator() const { return m_fullscreenRefreshDenominator; }
    uint32_t ClientWidth() const { return m_clientWidth; }
    uint32_t ClientHeight() const { return m_clientHeight; }
    uint8_t WindowMode() const { return m_windowMode; }
    bool IsHdrDisplay() const { return m_hdrDisplay != 0; }
    int32_t SavedShowCommand() const { return m_savedShowCommand; }
    uint32_t PendingChange() const { return m_pendingChange.load(std::memory_order_acquire); }

protected:
    ~GameWindow() override = default;
    // The window's own release of its window resources: back buffers and swap chain.
    void ReleaseContents() override;

private:
    GpuDeviceDesc m_description{};
    void* m_displayInterfaces[3] = {};
    uint64_t m_displayState = 0;
    uint32_t m_displayStateWord = 0;
    uint8_t m_fromDescription = 0;
    uint8_t m_hdrDisplay = 0;
    uint64_t m_descriptionValue = 0;
    host::WindowHandle m_handle = host::kNoWindow;
    void* m_swapChain = nullptr;
    GpuObject* m_backBuffers[kMaxBackBuffers] = {};
    int32_t m_backBufferViewIds[kMaxBackBuffers] = {-1, -1, -1, -1};
    uint32_t m_refreshNumerator = 1;
    uint32_t m_refreshDenominator = 1;
    uint32_t m_clientSizes[2][2] = {};
    uint32_t m_fullscreenRefreshNumerator = 1;
    uint32_t m_fullscreenRefreshDenominator = 1;
    uint32_t m_clientWidth = 0;
    uint32_t m_clientHeight = 0;
    uint32_t m_stateWords[2] = {};
    uint8_t m_windowMode = 0;
    uint8_t m_requestedWindowMode = 0;
    std::atomic<uint32_t> m_pendingChange{0};
    std::atomic<uint8_t> m_deviceLost{0};
    uint8_t m_tearingSupported = 0;
    void* m_statePointers[4] = {};
    FullscreenDisplayMode m_fullscreenMode{};
    uint64_t m_stateTime = 0;
    uint32_t m_stateFlags32 = 0;
    uint16_t m_stateFlags16 = 0;
    uint8_t m_stateFlags8 = 0;
    int32_t m_savedShowCommand = -1;
};

// Makes, creates and lists the window; null when memory is short or the creation fails (the
// creation's reference is then released and the window never listed).
GameWindow* CreateGameWindow(const GpuDeviceDesc& description);
