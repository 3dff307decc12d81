#include "gpu/GameWindow.h"

#include "gpu/GpuDevice.h"
#include "host/gpu/Present.h"
#include "host/window/WindowSystem.h"

TORVALE_DEFINE_RUNTIME_TYPE(GameWindow, GpuObject);

GameWindow::GameWindow() : GpuObject(GpuObjectKind::kOther, 1) {}

Result GameWindow::Create(const GpuDeviceDesc& description)
{
    if (description.width == 0 || description.height == 0) {
        return ReportResult("", nullptr, kResultGpuDeviceFailed, kLevelError);
    }
    m_description = description;
    m_clientWidth = description.width;
    m_clientHeight = description.height;
    for (auto& size : m_clientSizes) {
        size[0] = description.width;
        size[1] = description.height;
    }
    if (description.displayMode.refreshNumerator != 0 &&
        description.displayMode.refreshDenominator != 0) {
        m_refreshNumerator = description.displayMode.refreshNumerator;
        m_refreshDenominator = description.displayMode.refreshDenominator;
    }
    m_hdrDisplay = description.displayMode.hdr;
    m_windowMode = description.windowMode;
    m_requestedWindowMode = description.windowMode;
    m_fromDescription = 1;
    m_pendingChange.store(0, std::memory_order_release);
    return kResultOk;
}

void GameWindow::Update()
{
    if (m_deviceLost.exchange(0, std::memory_order_acq_rel) != 0)
        if (GpuDevice* device = GpuDevice::Get())
            device->RequestReset();
}

void GameWindow::Hide(bool saveShowState)
{
    if (saveShowState) {
        m_savedShowCommand = -1;
        if (m_handle != host::kNoWindow && host::IsHostWindow(m_handle)) {
            m_savedShowCommand = host::IsHostWindowVisible(m_handle) ? kShowNormal : kShowHidden;
            host::ShowHostWindow(m_handle, false);
        }
    }
    OnDeviceLost();
}

bool GameWindow::Restore()
{
    const bool restored = OnDeviceRestored();
    if (m_savedShowCommand != -1) {
        if (host::IsHostWindow(m_handle))
            host::ShowHostWindow(m_handle, m_savedShowCommand != kShowHidden);
        m_savedShowCommand = -1;
    }
    return restored;
}

int32_t GameWindow::Present(uint32_t syncInterval)
{
    const uint32_t flags = m_windowMode != kWindowModeExclusive && m_tearingSupported != 0 && syncInterval == 0
                               ? host::gpu::kPresentAllowTearing
                               : 0;
    return host::gpu::PresentWindow(m_handle, syncInterval, flags);
}

void GameWindow::ReleaseContents()
{
    for (uint32_t i = 0; i < kMaxBackBuffers; ++i) {
        if (m_backBuffers[i] != nullptr) {
            m_backBuffers[i]->Release();
            m_backBuffers[i] = nullptr;
        }
        m_backBufferViewIds[i] = -1;
    }
    m_swapChain = nullptr;
    GpuObject::ReleaseContents();
}

GameWindow* CreateGameWindow(const GpuDeviceDesc& description)
{
    GameWindow* window = NewGpuObject<GameWindow>();
    if (window == nullptr) {
        return nullptr;
    }
    if (Failed(window->Create(description))) {
        window->Release();
        return nullptr;
    }
    GpuObject::AddToLiveList(window);
    return window;
}
