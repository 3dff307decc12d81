#include "gpu/GameWindow.h"

#include "gpu/GpuDevice.h"
#include "gpu/GpuMonitors.h"
#include "host/gpu/SwapChain.h"
#include "host/window/WindowSystem.h"
#include "platform/core/Clock.h"

#include <algorithm>

TORVALE_DEFINE_RUNTIME_TYPE(GameWindow, GpuObject);

namespace {

constexpr uint32_t kFormatFamilyFourChannel8 = 10;
constexpr uint32_t kHitCaption = 2;
constexpr uint32_t kMsgNcActivate = 0x0086;
constexpr uint32_t kMsgNcLeftButtonDown = 0x00A1;
constexpr uint32_t kDxgiFormatRgba8 = 28;
constexpr uint32_t kDxgiFormatRgb10A2 = 24;

int64_t OverlapArea(const host::gpu::OutputProfile& output, const host::ScreenRect& rect)
{
    const int64_t width = std::min(output.right, rect.right) - std::max(output.left, rect.left);
    const int64_t height = std::min(output.bottom, rect.bottom) - std::max(output.top, rect.top);
    return width > 0 && height > 0 ? width * height : 0;
}

uint8_t HighDepthOf(uint32_t format)
{
    return ((format >> 16) & 0xFF) != kFormatFamilyFourChannel8 ? 1 : 0;
}

}  // namespace

GameWindowDesc MakeGameWindowDesc(const GpuDeviceDesc& description)
{
    GameWindowDesc window;
    window.width = description.width;
    window.height = description.height;
    window.format = description.backBufferFormat;
    window.hook = description.windowProcedure;
    window.className = description.windowClassName;
    window.title = description.windowTitle;
    window.parent = description.parentWindow;
    window.icon = description.icon;
    window.style = description.windowStyle;
    window.extendedStyle = description.extendedStyle;
    window.x = description.x;
    window.y = description.y;
    return window;
}

GameWindow::GameWindow() : GpuObject(GpuObjectKind::kOther, 1) {}

bool GameWindow::Create(const GameWindowDesc& description)
{
    if (description.width == 0 || description.height == 0 || description.backBufferCount == 0 ||
        description.backBufferCount > kMaxBackBuffers)
        return false;
    m_description = description;
    m_highDepth = HighDepthOf(description.format);
    m_hook = description.hook;
    m_newSize[0] = m_appliedSize[0] = m_requestedSize[0] = description.width;
    m_newSize[1] = m_appliedSize[1] = m_requestedSize[1] = description.height;
    m_mode = m_requestedMode = kModeWindowed;
    m_showState.store(kShowStateHidden, std::memory_order_release);

    host::ScreenRect outer = AdjustRect(nullptr);
    int32_t centredX = 0;
    int32_t centredY = 0;
    ComputeCentredPosition(nullptr, description.width, description.height, &centredX, &centredY);
    host::WindowCreateInfo info;
    info.title = description.title;
    info.x = description.x == GpuDeviceDesc::kPositionCentred ? centredX : description.x;
    info.y = description.y == GpuDeviceDesc::kPositionCentred ? centredY : description.y;
    info.width = outer.right - outer.left;
    info.height = outer.bottom - outer.top;
    info.visible = false;
    info.borderless = (description.style & kWindowStylePopup) != 0;
    info.procedure = &GameWindow::WindowProc;
    info.userData = reinterpret_cast<uintptr_t>(this);
    m_handle = host::CreateHostWindow(info);
    if (m_handle == host::kNoWindow) {
        ReleaseContents();
        return false;
    }
    m_ownsHandle = true;

    RefreshDesktopRate();
    host::ScreenRect rect;
    host::GetWindowRectangle(m_handle, &rect);
    m_hdrActive = GetOutputHdrState(rect) == 2 ? 1 : 0;

    GpuDevice* device = GpuDevice::Get();
    if (device == nullptr || device->GetNativeDevice() == nullptr) {
        // Without the native device the window stays a plain window: the headless runs without
        // a graphics API still need its messages.
        if ((description.style & kWindowStyleVisible) != 0) {
            m_showState.store(kShowStateShown, std::memory_order_release);
            host::ShowHostWindow(m_handle, true);
        }
        return true;
    }
    return CreateSwapChainAndTarget();
}

void GameWindow::Report()
{
    if (GpuDevice* device = GpuDevice::Get())
        device->AddPendingEvent(this);
}

void GameWindow::RequestFullscreen(uint64_t outputId, const DisplayModeInfo& mode)
{
    GpuDevice* device = GpuDevice::Get();
    if (device == nullptr)
        return;
    host::gpu::Output output;
    if (!FindOutput(device->GetAdapters().Adapter(), outputId, &output) || GetOutputId(&output) != outputId)
        return;
    const uint32_t format = mode.hdr != 0 ? kDxgiFormatRgb10A2 : kDxgiFormatRgba8;
    uint32_t count = 0;
    if (host::gpu::Failed(output.GetDisplayModeList(format, 0, &count, nullptr)) || count == 0)
        return;
    std::vector<host::gpu::DisplayModeDesc> modes(count);
    if (host::gpu::Failed(output.GetDisplayModeList(format, 0, &count, modes.data())))
        return;
    for (uint32_t i = 0; i < count; ++i) {
        const host::gpu::DisplayModeDesc& listed = modes[i];
        if (listed.width != mode.width || listed.height != mode.height ||
            listed.refreshNumerator != mode.refreshNumerator || listed.refreshDenominator != mode.refreshDenominator ||
            (listed.stereo ? 1 : 0) != (mode.stereo != 0 ? 1 : 0))
            continue;
        host::CriticalSectionScope scope(device->CriticalSection());
        m_requestedMode = kWindowModeExclusive;
        m_requestedOutputId = outputId;
        m_requestedModeDesc = mode;
        m_modeChangePending = 1;
        device->AddPendingEvent(this);
        return;
    }
}

void GameWindow::RequestWindowed(uint32_t width, uint32_t height, uint64_t outputId)
{
    GpuDevice* device = GpuDevice::Get();
    if (device == nullptr)
        return;
    host::CriticalSectionScope scope(device->CriticalSection());
    if (m_mode != kModeWindowed) {
        m_requestedMode = kModeWindowed;
        m_modeChangePending = 1;
    }
    m_requestedSize[0] = width;
    m_requestedSize[1] = height;
    m_recentreOutputId = outputId;
    m_recentreRequest = 1;
    device->AddPendingEvent(this);
}

void GameWindow::RequestBorderless(uint64_t outputId, uint32_t width, uint32_t height)
{
    GpuDevice* device = GpuDevice::Get();
    if (device == nullptr)
        return;
    host::CriticalSectionScope scope(device->CriticalSection());
    if (m_mode != kModeBorderless || outputId != m_currentOutputId) {
        m_requestedMode = kModeBorderless;
        m_requestedOutputId = outputId;
        m_modeChangePending = 1;
    }
    m_requestedSize[0] = width;
    m_requestedSize[1] = height;
    device->AddPendingEvent(this);
}

bool GameWindow::RequestShow()
{
    int32_t expected = kShowStateHidden;
    if (!m_showState.compare_exchange_strong(expected, kShowStateRequested, std::memory_order_acq_rel))
        return false;
    Report();
    return true;
}

uint64_t GameWindow::GetCurrentOutputId() const
{
    host::gpu::Output output;
    if (!FindOutputForRect(GetClientScreenRect(), &output))
        return 0;
    return GetOutputId(&output);
}

bool GameWindow::FindOutputForRect(const host::ScreenRect& rect, host::gpu::Output* output)
{
    GpuDevice* device = GpuDevice::Get();
    if (device == nullptr)
        return false;
    const host::gpu::Adapter& adapter = device->GetAdapters().Adapter();
    int64_t best = 0;
    host::gpu::Output candidate;
    for (uint32_t index = 0; adapter.EnumOutputs(index, &candidate) == host::gpu::kOk; ++index) {
        const int64_t area = OverlapArea(candidate.Desc(), rect);
        if (area > best) {
            best = area;
            *output = candidate;
        }
    }
    return best > 0;
}

int32_t GameWindow::GetOutputHdrState(const host::ScreenRect& rect)
{
    host::gpu::Output output;
    if (!FindOutputForRect(rect, &output) || !output.HasExtendedInterface())
        return -1;
    return output.ColorSpace() == host::gpu::kColorSpaceRgbFullG2084P2020 ? 2 : 1;
}

bool GameWindow::FindTargetOutput(uint64_t outputId, host::gpu::Output* output) const
{
    if (m_hasCurrentOutput && outputId == m_currentOutputId) {
        *output = m_currentOutput;
        return true;
    }
    GpuDevice* device = GpuDevice::Get();
    return device != nullptr && FindOutput(device->GetAdapters().Adapter(), outputId, output);
}

host::ScreenRect GameWindow::AdjustRect(const host::ScreenRect* client) const
{
    // Host windows have no frame: the outer rectangle is the client rectangle.
    if (client != nullptr)
        return *client;
    return host::ScreenRect{0, 0, static_cast<int32_t>(m_requestedSize[0]), static_cast<int32_t>(m_requestedSize[1])};
}

host::ScreenRect GameWindow::GetClientScreenRect() const
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = static_cast<int32_t>(m_requestedSize[0]);
    int32_t bottom = static_cast<int32_t>(m_requestedSize[1]);
    host::ClientToScreen(m_handle, &left, &top);
    host::ClientToScreen(m_handle, &right, &bottom);
    return host::ScreenRect{left, top, right, bottom};
}

void GameWindow::ComputeCentredPosition(const host::gpu::Output* output, uint32_t width, uint32_t height, int32_t* x,
                                        int32_t* y) const
{
    host::ScreenRect area;
    if (output != nullptr) {
        area = host::ScreenRect{output->Desc().left, output->Desc().top, output->Desc().right, output->Desc().bottom};
    } else {
        host::GetPrimaryScreenSize(&area.right, &area.bottom);
    }
    host::ScreenRect client;
    client.left = area.left + (area.right - area.left - static_cast<int32_t>(width)) / 2;
    client.top = area.top + (area.bottom - area.top - static_cast<int32_t>(height)) / 2;
    client.right = client.left + static_cast<int32_t>(width);
    client.bottom = client.top + static_cast<int32_t>(height);
    const host::ScreenRect outer = AdjustRect(&client);
    *x = outer.left;
    *y = outer.top;
}

void GameWindow::MoveToOutput(const host::gpu::Output* output)
{
    if (output == nullptr)
        return;
    int32_t x = 0;
    int32_t y = 0;
    if (m_mode == kModeBorderless) {
        host::ShowHostWindow(m_handle, true);
        host::SetHostWindowSize(m_handle, kRestoreWidth, kRestoreHeight);
        ComputeCentredPosition(output, kRestoreWidth, kRestoreHeight, &x, &y);
    } else {
        ComputeCentredPosition(output, m_requestedSize[0], m_requestedSize[1], &x, &y);
    }
    host::SetHostWindowPosition(m_handle, x, y);
}

void GameWindow::RecentreIfOffscreen()
{
    if (m_mode != kModeWindowed)
        return;
    host::gpu::Output output;
    if (FindOutputForRect(GetClientScreenRect(), &output))
        return;
    int32_t x = 0;
    int32_t y = 0;
    ComputeCentredPosition(nullptr, m_requestedSize[0], m_requestedSize[1], &x, &y);
    host::SetHostWindowPosition(m_handle, x, y);
}

bool GameWindow::GetLetterbox16x9Rect(int32_t* x, int32_t* y, int32_t* width, int32_t* height)
{
    GpuDevice* device = GpuDevice::Get();
    GameWindow* window = device != nullptr ? device->GetMainWindow() : nullptr;
    if (window == nullptr)
        return false;
    const float w = static_cast<float>(window->m_description.width);
    const float h = static_cast<float>(window->m_description.height);
    const float ratio = 1.7777778f;
    const float fitted = w / ratio;
    const float letterWidth = fitted > h ? h * ratio : w;
    const float letterHeight = std::min(h, fitted);
    *x = static_cast<int32_t>(w - letterWidth) / 2;
    *y = static_cast<int32_t>(h - letterHeight) / 2;
    *width = static_cast<int32_t>(letterWidth);
    *height = static_cast<int32_t>(letterHeight);
    return true;
}

int64_t GameWindow::WindowProc(host::WindowHandle handle, uint32_t message, uint64_t wParam, int64_t lParam)
{
    auto* window = reinterpret_cast<GameWindow*>(host::GetWindowUserData(handle));
    if (window == nullptr)
        return host::DefaultWindowProcedure(handle, message, wParam, lParam);
    // The frame-generation framework's latency ping and flash trigger come before the window's own.
    if (const GpuDevice* device = GpuDevice::Get())
        if (Upscaler* framework = device->GetUpscaler(2))
            framework->OnWindowMessage(message);
    switch (message) {
    case host::kMsgDestroy: window->m_destroyed = 1; break;
    case host::kMsgSize:
        if (wParam == host::kSizeRestored || wParam == host::kSizeMaximized) {
            window->m_newSize[0] = static_cast<uint32_t>(lParam & 0xFFFF);
            window->m_newSize[1] = static_cast<uint32_t>((lParam >> 16) & 0xFFFF);
        }
        if (window->m_inSizeMove == 0) {
            window->m_sizeChanged = 1;
            window->Report();
        }
        break;
    case kMsgNcActivate:
        if (window->m_mode == kWindowModeExclusive) {
            window->m_modeChangePending = 1;
            window->Report();
        }
        break;
    case kMsgNcLeftButtonDown:
        if (wParam == kHitCaption && window->m_mode == kWindowModeExclusive) {
            host::SetActiveHostWindow(handle);
            return 0;
        }
        break;
    case host::kMsgEnterSizeMove: window->m_inSizeMove = 1; break;
    case host::kMsgExitSizeMove:
        window->m_inSizeMove = 0;
        window->m_sizeChanged = 1;
        window->Report();
        break;
    default: break;
    }
    if (window->m_hook != nullptr)
        return window->m_hook(handle, message, wParam, lParam);
    return host::DefaultWindowProcedure(handle, message, wParam, lParam);
}

void GameWindow::ShowForMode()
{
    host::ShowHostWindow(m_handle, true);
    if (m_mode != kModeBorderless || !m_hasCurrentOutput)
        return;
    // Maximised on its output: the window covers it.
    const host::gpu::OutputProfile& area = m_currentOutput.Desc();
    host::SetHostWindowPosition(m_handle, area.left, area.top);
    host::SetHostWindowSize(m_handle, area.right - area.left, area.bottom - area.top);
}

void GameWindow::RefreshDesktopRate()
{
    const RefreshRate rate = GetDesktopRefreshRate();
    if (rate.numerator != 0 && rate.denominator != 0)
        m_desktopRefresh = rate;
}

RefreshRate GameWindow::PresentRefreshRate() const
{
    if (m_mode == kWindowModeExclusive)
        return {m_currentModeDesc.refreshNumerator, m_currentModeDesc.refreshDenominator};
    return m_desktopRefresh;
}

bool GameWindow::ApplyModeChange()
{
    host::gpu::Output target;
    const bool hasTarget = FindTargetOutput(m_requestedOutputId, &target);
    if (m_mode == kModeBorderless && m_requestedMode != kModeBorderless) {
        host::SetHostWindowBorderless(m_handle, (m_description.style & kWindowStylePopup) != 0);
        host::SetHostWindowPosition(m_handle, m_savedPosition[0], m_savedPosition[1]);
    }
    bool succeeded = true;
    if (m_requestedMode == kWindowModeExclusive) {
        const bool foreground = host::GetActiveHostWindow() == m_handle;
        succeeded = m_swapChain != nullptr &&
                    !host::gpu::Failed(m_swapChain->SetFullscreenState(foreground && hasTarget, foreground && hasTarget ? &target : nullptr));
        if (succeeded) {
            host::gpu::DisplayModeDesc mode;
            mode.width = m_requestedModeDesc.width;
            mode.height = m_requestedModeDesc.height;
            mode.refreshNumerator = m_requestedModeDesc.refreshNumerator;
            mode.refreshDenominator = m_requestedModeDesc.refreshDenominator;
            mode.format = m_requestedModeDesc.hdr != 0 ? kDxgiFormatRgb10A2 : kDxgiFormatRgba8;
            mode.scanlineOrdering = 1;
            succeeded = !host::gpu::Failed(m_swapChain->ResizeTarget(mode));
        }
        if (succeeded) {
            m_newSize[0] = m_requestedModeDesc.width;
            m_newSize[1] = m_requestedModeDesc.height;
            m_hdrActive = m_requestedModeDesc.hdr;
            m_hdrRecheck = 1;
        }
    } else if (m_swapChain != nullptr) {
        succeeded = !host::gpu::Failed(m_swapChain->SetFullscreenState(false, nullptr));
    }
    if (!succeeded) {
        m_requestedMode = m_mode;
        m_requestedModeDesc = m_currentModeDesc;
        m_requestedOutputId = m_currentOutputId;
        return false;
    }
    if (m_requestedMode == kModeBorderless && (m_mode != kModeBorderless || m_requestedOutputId != m_currentOutputId)) {
        host::GetHostWindowPosition(m_handle, &m_savedPosition[0], &m_savedPosition[1]);
        MoveToOutput(hasTarget ? &target : nullptr);
        if (hasTarget)
            m_borderlessRefresh = GetOutputRefreshRate(target);
        host::SetHostWindowBorderless(m_handle, true);
        m_currentOutput = target;
        m_hasCurrentOutput = hasTarget;
        m_mode = kModeBorderless;
        ShowForMode();
    }
    m_mode = m_requestedMode;
    m_currentModeDesc = m_requestedModeDesc;
    m_hasCurrentOutput = hasTarget;
    if (hasTarget)
        m_currentOutput = target;
    const uint64_t id = hasTarget ? GetOutputId(&target) : 0;
    m_currentOutputId = m_requestedOutputId = id;
    return true;
}

void GameWindow::Update()
{
    if (m_deviceLost.exchange(0, std::memory_order_acq_rel) != 0)
        if (GpuDevice* device = GpuDevice::Get())
            device->RequestReset();
    if (m_destroyed != 0)
        return;

    const uint8_t modeChangeWasPending = m_modeChangePending;
    const uint8_t previousMode = m_mode;
    int32_t state = kShowStateRequested;
    const bool firstShow =
        m_showState.compare_exchange_strong(state, kShowStateShown, std::memory_order_acq_rel);
    if (firstShow) {
        RecentreIfOffscreen();
        ShowForMode();
    }
    const bool shown = firstShow || state == kShowStateShown;

    if (m_modeChangePending != 0 && shown) {
        ApplyModeChange();
        m_modeChangePending = 0;
    }

    const bool enteredWindowed = m_mode == kModeWindowed && previousMode != kModeWindowed;
    if (firstShow || enteredWindowed || m_requestedSize[0] != m_appliedSize[0] ||
        m_requestedSize[1] != m_appliedSize[1]) {
        m_appliedSize[0] = m_requestedSize[0];
        m_appliedSize[1] = m_requestedSize[1];
        if (m_mode == kModeWindowed)
            host::SetHostWindowSize(m_handle, static_cast<int32_t>(m_appliedSize[0]),
                                    static_cast<int32_t>(m_appliedSize[1]));
    }

    if (m_recentreRequest != 0) {
        if (m_mode == kModeWindowed) {
            host::gpu::Output output;
            if (FindTargetOutput(m_recentreOutputId, &output))
                MoveToOutput(&output);
        }
        m_recentreRequest = 0;
    }

    bool rebuild = modeChangeWasPending != 0;
    uint8_t hdr = m_hdrActive;
    if (m_hdrRecheck != 0 && m_mode != kWindowModeExclusive) {
        m_lastDisplayCheck = GetClockTime();
        const int32_t hdrState = GetOutputHdrState(GetClientScreenRect());
        if (hdrState > 0 && (hdrState == 2 ? 1 : 0) != m_hdrActive) {
            hdr = hdrState == 2 ? 1 : 0;
            rebuild = true;
        }
    }

    if (m_sizeChanged != 0 || rebuild) {
        if (rebuild || m_newSize[0] != m_description.width || m_newSize[1] != m_description.height) {
            m_highDepth = HighDepthOf(m_description.format);
            m_hdrActive = hdr;
            m_description.width = m_newSize[0];
            m_description.height = m_newSize[1];
            if (m_swapChain != nullptr)
                ResizeSwapChain();
            if (GpuDevice* device = GpuDevice::Get()) {
                host::CriticalSectionScope scope(device->CriticalSection());
                GameWindow* self = this;
                uint32_t width = m_description.width;
                uint32_t height = m_description.height;
                device->ResizeListeners().RunResize(&self, &width, &height);
            }
            if (m_mode == kModeWindowed) {
                m_appliedSize[0] = m_requestedSize[0] = m_description.width;
                m_appliedSize[1] = m_requestedSize[1] = m_description.height;
            }
        }
        m_sizeChanged = 0;
    }

    if (m_hdrRecheck != 0) {
        ReadOutputLuminance();
        ApplyHdrSettings(1000.0f, 0.001f, 2000.0f, 500.0f);
        m_hdrRecheck = 0;
    }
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

void GameWindow::ReleaseContents()
{
    if (m_mode == kWindowModeExclusive && m_swapChain != nullptr)
        m_swapChain->SetFullscreenState(false, nullptr);
    if (m_handle != host::kNoWindow && m_ownsHandle && host::IsHostWindow(m_handle))
        host::SetWindowUserData(m_handle, 0);
    ReleaseBackBuffers();
    if (m_swapChain != nullptr)
        m_swapChain->Release();
    m_swapChain = nullptr;
    ReleaseFrameGenerationSwapChain();
    if (m_ownsHandle && m_handle != host::kNoWindow && host::IsHostWindow(m_handle))
        host::DestroyHostWindow(m_handle);
    m_ownsHandle = false;
    m_handle = host::kNoWindow;
    ReleaseSceneViews();
    GpuObject::ReleaseContents();
}

GameWindow* CreateGameWindow(const GameWindowDesc& description)
{
    GameWindow* window = NewGpuObject<GameWindow>();
    if (window == nullptr) {
        return nullptr;
    }
    if (!window->Create(description)) {
        window->Release();
        return nullptr;
    }
    GpuObject::AddToLiveList(window);
    return window;
}
