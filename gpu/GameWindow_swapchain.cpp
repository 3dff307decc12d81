#include "gpu/GameWindow.h"

#include "gpu/GpuDevice.h"
#include "gpu/GpuTextureCreation.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/GpuView.h"
#include "gpu/object/GpuResource.h"
#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/Device.h"
#include "host/gpu/Factory.h"
#include "host/gpu/Present.h"
#include "host/gpu/Resource.h"
#include "host/gpu/SwapChain.h"
#include "host/thread/HostThread.h"
#include "platform/core/Clock.h"

#include <chrono>
#include <thread>

namespace {

constexpr uint32_t kSwapFormatRgba8 = 28;
constexpr uint32_t kSwapFormatRgb10A2 = 24;
constexpr uint32_t kNativeViewTexture2D = 4;
constexpr uint32_t kWindowAssociationAll = 7;

// The fixed HDR10 mastering primaries and white point (units of 0.00002).
host::gpu::HdrMetadataHdr10 MakeHdr10Metadata(float maximum, float minimum, float contentLevel, float frameAverage)
{
    host::gpu::HdrMetadataHdr10 metadata;
    metadata.redPrimary[0] = 35400;
    metadata.redPrimary[1] = 14600;
    metadata.greenPrimary[0] = 8500;
    metadata.greenPrimary[1] = 39850;
    metadata.bluePrimary[0] = 6550;
    metadata.bluePrimary[1] = 2300;
    metadata.whitePoint[0] = 15635;
    metadata.whitePoint[1] = 16450;
    metadata.maxMasteringLuminance = static_cast<uint32_t>(maximum);
    metadata.minMasteringLuminance = static_cast<uint32_t>(minimum * 10000.0f);
    metadata.maxContentLightLevel = static_cast<uint16_t>(static_cast<uint32_t>(contentLevel));
    metadata.maxFrameAverageLightLevel = static_cast<uint16_t>(static_cast<uint32_t>(frameAverage));
    return metadata;
}

}  // namespace

bool IsDeviceLostResult(int32_t result)
{
    return result == host::gpu::kDeviceRemoved || result == host::gpu::kDeviceHung ||
           result == host::gpu::kDeviceReset || result == host::gpu::kDriverInternalError;
}

uint32_t OccludedPresentSleep(uint32_t syncInterval, RefreshRate rate)
{
    const uint64_t interval = syncInterval >= 1 && syncInterval <= 4 ? syncInterval : 0;
    const uint64_t denominator = rate.denominator;
    uint64_t refresh = (uint64_t{rate.numerator} * 100 + denominator / 2) / (denominator > 1 ? denominator : 1);
    // A rate with a zero numerator says nothing about the display: sleep as at 60 Hz rather than
    // divide by zero.
    if (refresh == 0)
        refresh = 6000;
    return static_cast<uint32_t>(100000 * interval / refresh);
}

uint32_t GameWindow::SwapChainFormat() const
{
    return m_hdrActive != 0 ? kSwapFormatRgb10A2 : kSwapFormatRgba8;
}

void GameWindow::ReleaseBackBuffers()
{
    GpuDevice* device = GpuDevice::Get();
    for (uint32_t i = 0; i < kMaxBackBuffers; ++i) {
        if (m_backBufferViews[i] >= 0 && device != nullptr)
            device->FreeDescriptor(m_backBufferViews[i]);
        m_backBufferViews[i] = -1;
        if (m_backBuffers[i] != nullptr)
            m_backBuffers[i]->Release();
        m_backBuffers[i] = nullptr;
    }
}

bool GameWindow::AcquireBackBuffers()
{
    GpuDevice* device = GpuDevice::Get();
    if (device == nullptr || m_swapChain == nullptr)
        return false;
    host::gpu::ViewDesc view;
    view.format = SwapChainFormat();
    view.viewDimension = kNativeViewTexture2D;
    for (uint32_t i = 0; i < m_description.backBufferCount; ++i) {
        if (host::gpu::Failed(m_swapChain->GetBuffer(i, &m_backBuffers[i])))
            return false;
        m_backBufferViews[i] = device->CreateRenderTargetDescriptor(m_backBuffers[i], view);
    }
    return true;
}

bool GameWindow::CreateSwapChain()
{
    GpuDevice* device = GpuDevice::Get();
    const host::gpu::Factory* factory = device != nullptr ? device->GetAdapters().GetFactory() : nullptr;
    host::gpu::CommandQueue* queue = device != nullptr ? device->GetQueue(0) : nullptr;
    if (factory == nullptr || queue == nullptr)
        return false;
    host::gpu::SwapChainDesc1 desc;
    desc.width = m_description.width;
    desc.height = m_description.height;
    desc.format = SwapChainFormat();
    desc.sampleCount = m_description.sampleCount;
    desc.sampleQuality = m_description.sampleQuality;
    desc.bufferUsage = host::gpu::kUsageShaderInput | host::gpu::kUsageRenderTargetOutput;
    desc.bufferCount = m_description.backBufferCount;
    desc.scaling = host::gpu::kScalingNone;
    desc.swapEffect = host::gpu::kSwapEffectFlipDiscard;
    desc.flags = host::gpu::kSwapChainFlagAllowModeSwitch |
                 (device->IsTearingSupported() ? host::gpu::kSwapChainFlagAllowTearing : 0);
    host::gpu::SwapChainFullscreenDesc fullscreen;
    const RefreshRate rate = m_mode == kWindowModeExclusive
                                 ? RefreshRate{m_currentModeDesc.refreshNumerator, m_currentModeDesc.refreshDenominator}
                                 : m_desktopRefresh;
    fullscreen.refreshNumerator = rate.numerator;
    fullscreen.refreshDenominator = rate.denominator;
    fullscreen.windowed = m_mode != kWindowModeExclusive;
    const host::gpu::HResult made = factory->CreateSwapChainForHwnd(queue, m_handle, desc, &fullscreen, &m_swapChain);
    if (host::gpu::Failed(made)) {
        device->ReportDeviceError(made);
        ReleaseContents();
        return false;
    }
    // With frame generation wanted the upscaler replaces it with a swap chain of its own.
    if (Upscaler* generator = device->GetUpscaler(kFrameGenerationSwapChainKind)) {
        m_swapChain = generator->CreateFrameGenerationSwapChain(m_swapChain);
        if (m_swapChain == nullptr) {
            ReleaseContents();
            return false;
        }
    }
    if (host::gpu::Failed(factory->MakeWindowAssociation(m_handle, kWindowAssociationAll))) {
        ReleaseContents();
        return false;
    }
    if (!AcquireBackBuffers()) {
        ReleaseContents();
        return false;
    }
    return true;
}

bool GameWindow::MakeSceneTargetResource(host::gpu::Resource** resource) const
{
    GpuDevice* device = GpuDevice::Get();
    host::gpu::Device* native = device != nullptr ? device->GetNativeDevice() : nullptr;
    if (native == nullptr)
        return false;
    host::gpu::ResourceDesc desc;
    desc.dimension = host::gpu::ResourceDimension::kTexture2D;
    desc.width = m_description.width;
    desc.height = m_description.height;
    desc.format = GpuFormatToDxgi(m_description.format);
    desc.sampleCount = m_description.sampleCount;
    desc.sampleQuality = m_description.sampleQuality;
    desc.flags = host::gpu::kResourceFlagAllowRenderTarget | host::gpu::kResourceFlagAllowUnorderedAccess;
    return !host::gpu::Failed(native->CreateCommittedResource(host::gpu::HeapType::kDefault, desc,
                                                              host::gpu::kStateCommon, nullptr, resource));
}

bool GameWindow::CreateSwapChainAndTarget()
{
    if (!CreateSwapChain())
        return false;
    host::gpu::Resource* resource = nullptr;
    GpuResource* texture = nullptr;
    if (MakeSceneTargetResource(&resource)) {
        texture = NewGpuObject<GpuResource>(GpuObjectKind::kTexture, Usage());
        auto* implementation = texture != nullptr ? new (std::nothrow) GpuTextureImpl(texture, GpuTexture2DDesc()) : nullptr;
        if (texture != nullptr)
            texture->AttachImplementation(implementation);
        // A wrapped texture takes over the creation's reference of the resource.
        if (implementation != nullptr && implementation->WrapExternalTexture(resource, false)) {
            GpuObject::AddToLiveList(texture);
            implementation->ScheduleFrameWork();
        } else {
            resource->Release();
            if (texture != nullptr) {
                texture->ReleaseContents();
                texture->Release();
                texture = nullptr;
            }
        }
    }
    if (texture != nullptr) {
        const GpuViewDesc view{m_description.format};
        m_sceneViews[0] = CreateRenderTargetView(texture, view, Usage());
        m_sceneViews[1] = CreateShaderResourceView(texture, view, Usage());
        m_sceneViews[2] = CreateUnorderedAccessView(texture, view, Usage());
        texture->Release();
    }
    if (m_sceneViews[0] == nullptr || m_sceneViews[1] == nullptr || m_sceneViews[2] == nullptr) {
        ReleaseContents();
        return false;
    }
    ReadOutputLuminance();
    ApplyHdrSettings(1000.0f, 0.001f, 2000.0f, 500.0f);
    if ((m_description.style & kWindowStyleVisible) != 0) {
        m_showState.store(kShowStateShown, std::memory_order_release);
        RecentreIfOffscreen();
        ShowForMode();
    }
    return true;
}

void GameWindow::ReleaseSceneViews()
{
    for (GpuView*& view : m_sceneViews) {
        if (view != nullptr)
            view->Release();
        view = nullptr;
    }
}

bool GameWindow::ResizeSwapChain()
{
    GpuDevice* device = GpuDevice::Get();
    if (device == nullptr || m_swapChain == nullptr)
        return false;
    device->WaitForIdle();
    ReleaseBackBuffers();
    host::gpu::SwapChainDesc1 current;
    m_swapChain->GetDesc1(&current);
    if (host::gpu::Failed(m_swapChain->ResizeBuffers(m_description.backBufferCount, m_description.width,
                                                     m_description.height, SwapChainFormat(), current.flags)))
        return false;
    if (!AcquireBackBuffers())
        return false;
    // The scene texture and its views stay the same objects: only the native resource and the
    // descriptors are new, so pointers held elsewhere stay valid.
    GpuResource* texture = m_sceneViews[0] != nullptr ? m_sceneViews[0]->Texture() : nullptr;
    if (texture == nullptr || !IsKindOf(&GpuResource::s_runtimeType, texture) ||
        texture->Kind() != GpuObjectKind::kTexture)
        return false;
    host::gpu::Resource* resource = nullptr;
    if (!MakeSceneTargetResource(&resource))
        return false;
    auto* implementation = static_cast<GpuTextureImpl*>(texture->Implementation());
    if (!implementation->WrapExternalTexture(resource, true)) {
        resource->Release();
        return false;
    }
    bool written = true;
    for (GpuView* view : m_sceneViews)
        written = view->WriteDescriptor() && written;
    return written;
}

int32_t GameWindow::Present(uint32_t syncInterval)
{
    if (m_swapChain == nullptr) {
        // Without a swap chain (no native device) the frame is only paced.
        return host::gpu::PresentWindow(m_handle, syncInterval, 0);
    }
    const uint32_t flags = m_mode != kWindowModeExclusive && m_tearingSupported != 0 && syncInterval == 0
                               ? host::gpu::kPresentAllowTearing
                               : 0;
    const host::gpu::HResult result = m_swapChain->Present(syncInterval, flags);
    if (IsDeviceLostResult(result)) {
        // Recovered at the frame end rather than ending the process: the device's objects, the
        // swap chain among them, are released and made again.
        SetDeviceLost();
        Report();
        return host::gpu::kOk;
    }
    if (host::gpu::Failed(result))
        return result;
    if (result == host::gpu::kOccluded) {
        m_lastOccludedSleep = OccludedPresentSleep(syncInterval, PresentRefreshRate());
        host::SleepMilliseconds(m_lastOccludedSleep);
        return host::gpu::kOk;
    }
    if (m_mode != kWindowModeExclusive) {
        const int64_t now = GetClockTime();
        if (now - m_lastDisplayCheck > kDisplayCheckInterval) {
            m_lastDisplayCheck = now;
            const int32_t hdrState = GetOutputHdrState(GetClientScreenRect());
            if (hdrState > 0 && (hdrState == 2 ? 1 : 0) != m_hdrActive) {
                m_hdrRecheck = 1;
                Report();
            }
            RefreshDesktopRate();
        }
    }
    return host::gpu::kOk;
}

int32_t GameWindow::ApplyHdrSettings(float maximum, float minimum, float contentLevel, float frameAverage)
{
    if (m_swapChain == nullptr)
        return host::gpu::kInvalidCall;
    if (m_hdrActive == 0) {
        host::gpu::HResult result = m_swapChain->SetHDRMetaData(host::gpu::kHdrMetadataTypeNone, 0, nullptr);
        if (!host::gpu::Failed(result))
            result = m_swapChain->SetColorSpace1(host::gpu::kColorSpaceRgbFullG22P709);
        return result;
    }
    uint32_t support = 0;
    host::gpu::HResult result = m_swapChain->CheckColorSpaceSupport(host::gpu::kColorSpaceRgbFullG2084P2020, &support);
    if (host::gpu::Failed(result) || (support & host::gpu::kColorSpaceSupportPresent) == 0)
        return result;
    result = m_swapChain->SetColorSpace1(host::gpu::kColorSpaceRgbFullG2084P2020);
    if (host::gpu::Failed(result))
        return result;
    const host::gpu::HdrMetadataHdr10 metadata = MakeHdr10Metadata(maximum, minimum, contentLevel, frameAverage);
    return m_swapChain->SetHDRMetaData(host::gpu::kHdrMetadataTypeHdr10, sizeof(metadata), &metadata);
}

void GameWindow::ReadOutputLuminance()
{
    m_outputLuminance[0] = m_outputLuminance[1] = m_outputLuminance[2] = 0.0f;
    if (m_hdrActive == 0)
        return;
    host::gpu::Output output;
    if (!FindOutputForRect(GetClientScreenRect(), &output) || !output.HasExtendedInterface())
        return;
    m_outputLuminance[0] = output.Desc().maxFullFrameLuminance;
    m_outputLuminance[1] = output.Desc().maxLuminance;
    m_outputLuminance[2] = output.Desc().minLuminance;
}

void GameWindow::OnDeviceLost()
{
    ReleaseBackBuffers();
    if (m_swapChain != nullptr) {
        if (m_mode == kWindowModeExclusive)
            m_swapChain->SetFullscreenState(false, nullptr);
        m_swapChain->Release();
    }
    m_swapChain = nullptr;
    ReleaseFrameGenerationSwapChain();
}

void GameWindow::ReleaseFrameGenerationSwapChain()
{
    if (const GpuDevice* device = GpuDevice::Get())
        if (Upscaler* generator = device->GetUpscaler(kFrameGenerationSwapChainKind))
            generator->OnSwapChainReleased();
}

bool GameWindow::OnDeviceRestored()
{
    RefreshDesktopRate();
    m_lastDisplayCheck = GetClockTime();
    m_hdrActive = GetOutputHdrState(GetClientScreenRect()) == 2 ? 1 : 0;
    GpuDevice* device = GpuDevice::Get();
    // Without the native device (or a window) there is no swap chain to restore.
    if (device == nullptr || device->GetNativeDevice() == nullptr || m_handle == host::kNoWindow)
        return true;
    if (!CreateSwapChain())
        return false;
    ReadOutputLuminance();
    ApplyHdrSettings(1000.0f, 0.001f, 2000.0f, 500.0f);
    return true;
}
