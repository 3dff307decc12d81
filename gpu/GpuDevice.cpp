#include "gpu/GpuDevice.h"

#include "host/gpu/Device.h"

#include <thread>

namespace {
Result g_nextInitializeResult = kResultOk;
bool g_presentPacing = true;
constexpr auto kRefreshInterval = std::chrono::microseconds(16667);
}  // namespace

void GpuDevice::SetNextInitializeResult(Result result)
{
    g_nextInitializeResult = result;
}

void GpuDevice::SetPresentPacing(bool enabled)
{
    g_presentPacing = enabled;
}

Result GpuDevice::Initialize(const GpuDeviceDesc& description)
{
    const Result injected = g_nextInitializeResult;
    g_nextInitializeResult = kResultOk;
    if (injected < 0)
        return injected;

    host::WindowCreateInfo info;
    info.title = description.windowTitle;
    info.width = static_cast<int32_t>(description.width);
    info.height = static_cast<int32_t>(description.height);
    info.x = description.x;
    info.y = description.y;
    info.procedure = description.windowProcedure;
    info.visible = (description.windowStyle & kWindowStyleVisible) != 0;
    info.borderless = (description.windowStyle & kWindowStylePopup) != 0;
    m_window = host::CreateHostWindow(info);
    if (m_window == host::kNoWindow)
        return kResultGraphicsCardNotSupported;
    m_native = host::gpu::Device::Create();
    return injected;
}

void GpuDevice::ShutdownFirstStep()
{
    if (m_window != host::kNoWindow && host::IsHostWindow(m_window))
        host::DestroyHostWindow(m_window);
    m_window = host::kNoWindow;
}

void GpuDevice::ShutdownSecondStep()
{
    // Objects still alive keep the native device until their own release.
    if (m_native != nullptr)
        m_native->Release();
    m_native = nullptr;
}

void GpuDevice::BeginFrame()
{
}

void GpuDevice::MidFrame()
{
}

void GpuDevice::EndFrame()
{
    ++m_presented;
    if (!g_presentPacing)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (m_nextPresent <= now || m_nextPresent - now > kRefreshInterval)
        m_nextPresent = now + kRefreshInterval;
    std::this_thread::sleep_until(m_nextPresent);
    m_nextPresent += kRefreshInterval;
}

void GpuDevice::SetFrameValues(uint32_t first, uint32_t second)
{
    m_frameValues[0] = first;
    m_frameValues[1] = second;
}
