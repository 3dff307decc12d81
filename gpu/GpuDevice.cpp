#include "gpu/GpuDevice.h"

#include "gpu/heap/CpuDescriptorPool.h"
#include "gpu/heap/LargePageDescriptorPool.h"
#include "gpu/heap/QueryManager.h"
#include "gpu/input/InputLayoutCache.h"
#include "host/gpu/Allocator.h"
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

    const uint16_t capacities[3] = {ShaderNameTable::kConstantBufferCapacity, ShaderNameTable::kTextureCapacity,
                                    ShaderNameTable::kSamplerCapacity};
    for (uint32_t i = 0; i < 3; ++i)
        if (!m_names[i].Initialize(capacities[i]))
            return kResultDeviceObjectNotCreated;
    m_inputLayouts = std::make_unique<InputLayoutCache>();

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
    if (const Result created = CreateNativeObjects(); created < 0)
        return created;
    return injected;
}

GpuDevice::GpuDevice() = default;

GpuDevice::~GpuDevice()
{
    ReleaseNativeObjects();
}

Result GpuDevice::CreateNativeObjects()
{
    m_native = host::gpu::Device::Create();
    if (host::gpu::Failed(host::gpu::Allocator::Create(m_native, host::gpu::kAllocatorFlagDefaultPoolsNotZeroed, &m_allocator)))
        return kResultDeviceObjectNotCreated;
    for (uint32_t type = 0; type < 4; ++type)
        m_descriptorPools[type] =
            std::make_unique<CpuDescriptorPool>(m_native, static_cast<host::gpu::DescriptorHeapType>(type));
    m_queryManager = std::make_unique<QueryManager>();
    m_queryManager->Initialize(m_native, m_allocator);
    m_largePagePools[0] = std::make_unique<LargePageDescriptorPool>(m_native, host::gpu::DescriptorHeapType::kCbvSrvUav);
    m_largePagePools[1] = std::make_unique<LargePageDescriptorPool>(m_native, host::gpu::DescriptorHeapType::kSampler);
    return kResultOk;
}

void GpuDevice::ReleaseNativeObjects()
{
    m_queryManager.reset();
    for (auto& pool : m_largePagePools)
        pool.reset();
    for (auto& pool : m_descriptorPools)
        pool.reset();
    if (m_allocator != nullptr)
        m_allocator->Release();
    m_allocator = nullptr;
    // Objects still alive keep the native device until their own release.
    if (m_native != nullptr)
        m_native->Release();
    m_native = nullptr;
}

void GpuDevice::ShutdownFirstStep()
{
    for (uint32_t i = 3; i-- > 0;)
        m_names[i].Clear();
    if (m_inputLayouts != nullptr)
        m_inputLayouts->Clear();
    m_inputLayouts.reset();
    if (m_window != host::kNoWindow && host::IsHostWindow(m_window))
        host::DestroyHostWindow(m_window);
    m_window = host::kNoWindow;
}

void GpuDevice::ShutdownSecondStep()
{
    ReleaseNativeObjects();
}

void GpuDevice::BeginFrame()
{
    // The query manager follows its pool's size and the frame parity.
    if (m_queryManager != nullptr)
        m_queryManager->BeginFrame(m_frameCounter);
}

void GpuDevice::MidFrame()
{
}

void GpuDevice::EndFrame()
{
    for (auto& pool : m_largePagePools)
        if (pool != nullptr)
            pool->AdvanceFrame();
    ++m_frameCounter;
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
