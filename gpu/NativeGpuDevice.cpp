#include "gpu/NativeGpuDevice.h"

#include "gpu/GpuDeviceDesc.h"
#include "gpu/pipeline/PipelineCache.h"
#include "gpu/TileMappingQueue.h"
#include "gpu/ShaderVisibleDescriptorAllocator.h"
#include "gpu/TiledStreamingManager.h"
#include "gpu/UploadBufferManager.h"
#include "gpu/heap/CpuDescriptorPool.h"
#include "gpu/heap/LargePageDescriptorPool.h"
#include "gpu/heap/QueryManager.h"
#include "host/gpu/CommandAllocator.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/CommandQueue.h"
#include "host/gpu/Device.h"
#include "host/gpu/Fence.h"
#include "host/gpu/QueryHeap.h"
#include "host/gpu/Resource.h"
#include "host/sync/Event.h"

#include <cstdlib>
#include <new>

TORVALE_DEFINE_RUNTIME_TYPE(NativeGpuDevice, GpuDeviceBase);

namespace {
void DefaultFatalReport(int32_t code)
{
    ReportResult("GpuDevice::ReportDeviceError", nullptr, code, kLevelError);
    std::exit(code);
}

NativeGpuDevice::FatalReport g_fatalReport = DefaultFatalReport;
std::mutex g_errorReportLock;

constexpr uint32_t kTimestampCount = 3;
constexpr uint64_t kTileHeapBytes = 0x60000000;  // 1.5 GiB
constexpr uint32_t kTimestampReadbackBytes = 96;  // four slots of three timestamps

template <class T>
void ReleaseNative(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}
}  // namespace

NativeGpuDevice::NativeGpuDevice() = default;

NativeGpuDevice::~NativeGpuDevice()
{
    ReleaseNativeDevice();
}

RefreshRate NativeGpuDevice::GetDefaultFrameRate() const
{
    return GetDesktopRefreshRate();
}

void NativeGpuDevice::SetFatalReport(FatalReport report)
{
    g_fatalReport = report != nullptr ? report : DefaultFatalReport;
}

void NativeGpuDevice::ReportDeviceError(int32_t hresult)
{
    if (hresult >= 0)
        return;
    std::lock_guard<std::mutex> lock(g_errorReportLock);
    if (m_graphicsApi != kGraphicsApiNative || m_native == nullptr)
        return;
    // A failing call on a device that was not removed has a removed reason of success; ending the
    // process with that would report the failure as exit code 0, so the call's own code goes instead.
    const int32_t removed = m_native->GetDeviceRemovedReason();
    g_fatalReport(removed < 0 ? removed : hresult);
}

Result NativeGpuDevice::FailNative(int32_t hresult)
{
    ReportDeviceError(hresult);
    return kResultNativeDeviceFailed;
}

Result NativeGpuDevice::CreateNativeDevice(const GpuDeviceDesc& description)
{
    m_graphicsApi = description.graphicsApi;
    m_adapterKey = description.adapterKey;
    m_frameworkApplicationValue = description.frameworkApplicationValue;
    m_frameworkOff = description.upscalerFrameworkOff != 0;
    m_profileName = description.profileName;
    m_applicationName = description.applicationName;
    m_applicationVersion = description.applicationVersion;
    if (m_graphicsApi == kGraphicsApiNone) {
        UpdateUpscalerCapabilities(0);
        return kResultOk;
    }
    if (m_graphicsApi != kGraphicsApiNative)
        return kResultGraphicsApiUnknown;

    m_adapters.SetUpscalerFramework(this);
    for (uint32_t worker = 0; worker < m_renderWorkerCount && worker < kMaxRenderWorkers; ++worker) {
        m_workerEvents[worker].reset(new (std::nothrow) host::Event(true, false));
        if (m_workerEvents[worker] == nullptr)
            return kResultDeviceNoMemory;
    }
    if (const Result adapters = EnumerateAdapters(); adapters < 0)
        return adapters;
    if (const Result selected = SelectAdapter(); selected < 0)
        return selected;
    const Result driver = CheckDriver();
    if (driver < 0)
        return driver;

    if (host::gpu::Failed(CreateDeviceOnAdapter()) || m_native == nullptr)
        return kResultNativeDeviceFailed;
    if (host::gpu::Failed(
            host::gpu::Allocator::Create(m_native, host::gpu::kAllocatorFlagDefaultPoolsNotZeroed, &m_allocator)))
        return kResultDeviceObjectNotCreated;
    CreateVendorUpscalers();
    EstimateThroughput();
    if (const Result capable = CheckCapabilities(); capable < 0)
        return capable;
    // The built-in pass (kind 1) always upscales on a native device.
    UpdateUpscalerCapabilities(1u << 1);

    m_queryManager.reset(new (std::nothrow) QueryManager());
    if (m_queryManager == nullptr)
        return kResultDeviceObjectNotCreated;
    m_queryManager->Initialize(m_native, m_allocator);
    m_shaderVisible.reset(new (std::nothrow) ShaderVisibleDescriptorAllocator());
    if (m_shaderVisible == nullptr || !m_shaderVisible->Initialize(
            m_native, m_renderWorkerCount, description.descriptorCount,
            [](void* device, int32_t hresult) { static_cast<NativeGpuDevice*>(device)->ReportDeviceError(hresult); }, this))
        return kResultDeviceObjectNotCreated;

    if (const Result made = CreateQueuesAndLists(); made < 0)
        return made;
    if (const Result made = CreateFences(); made < 0)
        return made;
    m_uploadBuffers.reset(new (std::nothrow) UploadBufferManager());
    UploadManagerContext uploads;
    uploads.device = m_native;
    uploads.allocator = m_allocator;
    uploads.directQueue = m_queues[0];
    uploads.copyQueue = m_queues[2];
    uploads.reportError = [](void* device, int32_t hresult) { static_cast<NativeGpuDevice*>(device)->ReportDeviceError(hresult); };
    uploads.reportContext = this;
    if (m_uploadBuffers == nullptr || !m_uploadBuffers->Initialize(uploads))
        return kResultDeviceObjectNotCreated;

    for (uint32_t type = 0; type < 4; ++type) {
        m_descriptorPools[type].reset(
            new (std::nothrow) CpuDescriptorPool(m_native, static_cast<host::gpu::DescriptorHeapType>(type)));
        if (m_descriptorPools[type] == nullptr)
            return kResultDeviceObjectNotCreated;
    }
    const host::gpu::DescriptorHeapType largePageTypes[2] = {host::gpu::DescriptorHeapType::kCbvSrvUav,
                                                             host::gpu::DescriptorHeapType::kSampler};
    for (uint32_t i = 0; i < 2; ++i) {
        m_largePagePools[i].reset(new (std::nothrow) LargePageDescriptorPool(m_native, largePageTypes[i]));
        if (m_largePagePools[i] == nullptr)
            return kResultDeviceObjectNotCreated;
    }
    if (const Result made = CreateTimestampObjects(); made < 0)
        return made;
    // The pipeline cache outlives the device: it is made once for the process.
    if (!PipelineCache::Instance().Initialize(m_precompileOff != 0 ? 0 : description.pipelineCacheFlag, m_native))
        return kResultDeviceObjectNotCreated;
    m_pipelineCacheStarted = true;
    if (const Result made = CreateTileMappingQueue(); made < 0)
        return made;
    m_tiledStreaming.reset(new (std::nothrow) TiledStreamingManager(this));
    if (m_tiledStreaming == nullptr || !m_tiledStreaming->Initialize(kTileHeapBytes))
        return kResultDeviceObjectNotCreated;
    return driver;
}

Result NativeGpuDevice::CreateQueuesAndLists()
{
    const host::gpu::CommandListType queueTypes[kQueueCount] = {
        host::gpu::CommandListType::kDirect, host::gpu::CommandListType::kCompute, host::gpu::CommandListType::kCopy};
    for (uint32_t i = 0; i < kQueueCount; ++i) {
        host::gpu::CommandQueueDesc desc;
        desc.type = queueTypes[i];
        if (const auto hr = m_native->CreateCommandQueue(desc, &m_queues[i]); host::gpu::Failed(hr))
            return FailNative(hr);
    }
    for (uint32_t list = 0; list < kCommandListCount; ++list) {
        for (auto& allocator : m_commandAllocators[list])
            if (host::gpu::Failed(m_native->CreateCommandAllocator(host::gpu::CommandListType::kDirect, &allocator)))
                return kResultNativeDeviceFailed;
        if (const auto hr = m_native->CreateCommandList(0, host::gpu::CommandListType::kDirect,
                                                        m_commandAllocators[list][0], nullptr, &m_commandLists[list]);
            host::gpu::Failed(hr))
            return FailNative(hr);
        m_commandLists[list]->Close();
    }
    return kResultOk;
}

Result NativeGpuDevice::CreateFences()
{
    if (const auto hr = m_native->CreateFence(0, 0, &m_frameFence); host::gpu::Failed(hr))
        return FailNative(hr);
    m_frameEvent.reset(new (std::nothrow) host::Event(false, false));
    if (m_frameEvent == nullptr)
        return kResultNativeDeviceFailed;
    m_frameNumber = 0;
    m_nextFenceValue = 2;
    m_parityFenceValue[0] = m_parityFenceValue[1] = 0;
    if (const auto hr = m_native->CreateFence(0, 0, &m_tileMappingFence); host::gpu::Failed(hr))
        return FailNative(hr);
    m_tileMappingFenceValue = 0;
    return kResultOk;
}

Result NativeGpuDevice::CreateTimestampObjects()
{
    host::gpu::QueryHeapDesc heapDesc;
    heapDesc.type = host::gpu::QueryHeapType::kTimestamp;
    heapDesc.count = kTimestampCount;
    if (const auto hr = m_native->CreateQueryHeap(heapDesc, &m_timestampHeap); host::gpu::Failed(hr))
        return FailNative(hr);

    host::gpu::AllocationDesc allocation;
    allocation.heapType = host::gpu::HeapType::kReadback;
    host::gpu::ResourceDesc buffer;
    buffer.dimension = host::gpu::ResourceDimension::kBuffer;
    buffer.alignment = 65536;
    buffer.width = kTimestampReadbackBytes;
    buffer.layout = host::gpu::TextureLayout::kRowMajor;
    buffer.flags = host::gpu::kResourceFlagDenyShaderResource;
    if (const auto hr = m_allocator->CreateResource(allocation, buffer, host::gpu::kStateCommon, nullptr,
                                                    &m_timestampAllocation, &m_timestampReadback);
        host::gpu::Failed(hr))
        return FailNative(hr);
    void* mapped = nullptr;
    if (const auto hr = m_timestampReadback->Map(0, nullptr, &mapped); host::gpu::Failed(hr))
        return FailNative(hr);
    m_timestampData = static_cast<uint64_t*>(mapped);
    m_timestampSlot = 4;
    return kResultOk;
}

void NativeGpuDevice::ReleaseNativeDevice()
{
    for (uint32_t kind : {4u, 5u, 3u})
        DestroyUpscaler(kind);
    if (m_tiledStreaming != nullptr)
        m_tiledStreaming->Shutdown();
    m_tiledStreaming.reset();
    ReleaseTileMappingQueue();
    if (m_pipelineCacheStarted)
        PipelineCache::Instance().Shutdown();
    m_pipelineCacheStarted = false;
    ReleaseNative(m_timestampHeap);
    if (m_timestampReadback != nullptr && m_timestampData != nullptr)
        m_timestampReadback->Unmap(0, nullptr);
    m_timestampData = nullptr;
    ReleaseNative(m_timestampReadback);
    ReleaseNative(m_timestampAllocation);

    for (auto& pool : m_descriptorPools)
        pool.reset();
    for (auto& pool : m_largePagePools)
        pool.reset();
    m_uploadBuffers.reset();

    ReleaseNative(m_tileMappingFence);
    ReleaseNative(m_frameFence);
    for (auto& list : m_commandLists)
        ReleaseNative(list);
    for (auto& allocators : m_commandAllocators)
        for (auto& allocator : allocators)
            ReleaseNative(allocator);
    m_frameEvent.reset();
    for (auto& queue : m_queues)
        ReleaseNative(queue);

    m_shaderVisible.reset();
    m_queryManager.reset();
    m_adapters.ReleaseFactory();
    if (m_allocator != nullptr)
        m_allocator->Release();
    m_allocator = nullptr;
    // Objects still alive keep the native device until their own release.
    m_adapters.DestroyDevice(m_native);
    for (auto& event : m_workerEvents)
        event.reset();
    // The NVIDIA path also lets go of the frame-generation framework's slot.
    if (m_adapters.VendorId() == kVendorNvidia)
        DestroyUpscaler(2);
    if (GetUpscaler(2) == nullptr)
        m_framework = nullptr;
    m_adapters.ReleaseVendorInterfaces();
}

void NativeGpuDevice::WaitForFence(host::gpu::Fence* fence, host::Event* event, uint64_t value)
{
    if (fence == nullptr || event == nullptr || fence->GetCompletedValue() >= value)
        return;
    fence->SetEventOnCompletion(value, event);
    if (!event->Wait(kFenceWaitLimitMs) && m_native != nullptr)
        ReportDeviceError(m_native->GetDeviceRemovedReason());
}

void NativeGpuDevice::WaitForIdle()
{
    for (host::gpu::CommandQueue* queue : m_queues) {
        if (queue == nullptr || m_frameFence == nullptr)
            continue;
        const uint64_t value = m_nextFenceValue++;
        ReportDeviceError(queue->Signal(m_frameFence, value));
        WaitForFence(m_frameFence, m_frameEvent.get(), value);
    }
}

void NativeGpuDevice::ResetCommandList(uint32_t index)
{
    if (index >= kCommandListCount || m_commandLists[index] == nullptr)
        return;
    host::gpu::CommandAllocator* allocator = m_commandAllocators[index][m_frameNumber & 1];
    ReportDeviceError(allocator->Reset());
    ReportDeviceError(m_commandLists[index]->Reset(allocator, nullptr));
}

void NativeGpuDevice::QueuePresent(GameWindow* window, uint32_t syncInterval)
{
    std::lock_guard<std::mutex> lock(m_presentListLock);
    m_presentList.emplace_back(window, syncInterval);
}
