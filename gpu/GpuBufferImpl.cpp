#include "gpu/GpuBufferImpl.h"
#include "gpu/state/ResourceStateTracker.h"

#include "gpu/GpuAllocatedResource.h"
#include "gpu/GpuDevice.h"
#include "gpu/MappingLock.h"
#include "gpu/ResourceUpdateDispatcher.h"
#include "gpu/StagingRecord.h"
#include "gpu/UploadBufferManager.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/format/GpuDescValidation.h"
#include "gpu/format/GpuNativeDesc.h"
#include "gpu/object/GpuResource.h"
#include "host/gpu/Device.h"
#include "host/gpu/Resource.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr uint32_t kBufferUploadAlignment = 128;
constexpr uint32_t kTransientAlignment = 256;

UploadBufferManager* BufferUploads()
{
    GpuDevice* device = GpuDevice::Get();
    return device != nullptr ? device->GetUploadBufferManager() : nullptr;
}

ResourceUpdateDispatcher* BufferDispatcher()
{
    GpuDevice* device = GpuDevice::Get();
    return device != nullptr ? device->GetResourceUpdateDispatcher() : nullptr;
}
}  // namespace

bool GpuBufferImpl::Create(host::gpu::Device* device)
{
    if (device == nullptr || !ValidateBufferDesc(m_desc))
        return false;
    const host::gpu::ResourceDesc native = BuildResourceDesc(m_desc);
    m_gpuSize = static_cast<uint32_t>(native.width);
    // A buffer of no bytes would be refused by the native device, a fatal device error.
    if (m_gpuSize == 0)
        return false;
    const GpuMemoryKind kind = Kind();
    // A transient constant buffer lives in upload memory only.
    if (kind == GpuMemoryKind::Transient && (m_desc.bindFlags & kGpuBindConstantBuffer) != 0)
        return true;
    if (kind == GpuMemoryKind::Shadowed && (m_desc.cpuAccessFlags & kGpuCpuAccessNoShadow) == 0) {
        m_shadow = static_cast<uint8_t*>(std::aligned_alloc(128, (m_gpuSize + 127) & ~127u));
        if (m_shadow == nullptr)
            return false;
        std::memset(m_shadow, 0, m_gpuSize);
    }
    if (!AllocateGpuResource(host::gpu::HeapType::kDefault, native, host::gpu::kStateCommon, nullptr, false, this,
                             &m_allocations[0], &m_resource))
        return false;
    if (kind != GpuMemoryKind::PerFrame && kind != GpuMemoryKind::Shadowed) {
        // Buffers move out of COMMON by themselves: their tracker is promotable.
        m_tracker = new (std::nothrow) ResourceStateTracker();
        if (m_tracker == nullptr || !m_tracker->Initialize(m_resource, 1, true))
            return false;
    }
    if (kind == GpuMemoryKind::PerFrame) {
        if (!AllocateGpuResource(host::gpu::HeapType::kDefault, native, host::gpu::kStateCommon, nullptr, false, this,
                                 &m_allocations[1], &m_perFrameCopy))
            return false;
        // The two halves of a staging buffer are copied into the two copies frame by frame.
        UploadBufferManager* uploads = BufferUploads();
        host::gpu::Resource* const copies[2] = {m_resource, m_perFrameCopy};
        m_staging = uploads != nullptr ? uploads->CreateBufferStaging(copies, m_gpuSize) : nullptr;
        if (m_staging == nullptr)
            return false;
        SetRegistered(true);
    }
    Owner()->Account(m_perFrameCopy != nullptr ? 2 * m_gpuSize : m_gpuSize);
    if (kind == GpuMemoryKind::Default && (m_desc.cpuAccessFlags & kGpuCpuAccessReadBack) != 0) {
        host::gpu::ResourceDesc readBackDesc = native;
        readBackDesc.flags = 0;
        for (uint32_t parity = 0; parity < 2; ++parity)
            if (!AllocateGpuResource(host::gpu::HeapType::kReadback, readBackDesc, host::gpu::kStateCopyDest, nullptr,
                                     false, this, &m_readBackAllocations[parity], &m_readBack[parity]))
                return false;
    }
    return true;
}

void GpuBufferImpl::ScheduleFrameWork()
{
    if (m_readBack[0] != nullptr || m_tracker != nullptr)
        if (ResourceUpdateDispatcher* dispatcher = BufferDispatcher())
            dispatcher->AddToFrameSet(this);
}

void GpuBufferImpl::UnscheduleFrameWork()
{
    if (m_readBack[0] != nullptr || m_tracker != nullptr)
        if (ResourceUpdateDispatcher* dispatcher = BufferDispatcher())
            dispatcher->RemoveFromFrameSet(this);
}

void GpuBufferImpl::PrepareDeferredDestroy()
{
    // No more copies into GPU copies that are about to go.
    if (m_staging != nullptr)
        if (UploadBufferManager* uploads = BufferUploads())
            uploads->RetireStaging(m_staging);
}

void GpuBufferImpl::OnFrameBegin()
{
    if (m_tracker != nullptr)
        m_tracker->BeginFrame();
    host::gpu::Resource* readBack = m_readBack[GpuDeviceBase::NextFrameSlot() & 1];
    if (readBack == nullptr)
        return;
    const host::gpu::Range range{0, readBack->GetDesc().width};
    void* mapped = nullptr;
    if (host::gpu::Failed(readBack->Map(0, &range, &mapped)))
        mapped = nullptr;
    m_readMapping = mapped;
    m_readMapped = mapped != nullptr ? readBack : nullptr;
    m_readBackDue = 1;
    if (ResourceUpdateDispatcher* dispatcher = BufferDispatcher())
        dispatcher->AddToFlushSet(this);
}

void GpuBufferImpl::ReleaseContents()
{
    // Released without the deferred queue, the object must not stay in the dispatcher's sets.
    if (ResourceUpdateDispatcher* dispatcher = BufferDispatcher()) {
        UnscheduleFrameWork();
        dispatcher->RemoveFromFlushSet(this);
    }
    if (m_uploadId != UploadBufferManager::kNoUpload)
        if (UploadBufferManager* uploads = BufferUploads())
            uploads->Free(m_uploadId);
    m_uploadId = UploadBufferManager::kNoUpload;
    m_cpuData = nullptr;
    if (m_staging != nullptr)
        if (UploadBufferManager* uploads = BufferUploads())
            uploads->ReleaseStaging(m_staging);
    m_staging = nullptr;
    SetRegistered(false);
    ReleaseGpuAllocation(m_allocations[1], m_perFrameCopy);
    std::free(m_shadow);
    m_shadow = nullptr;
    delete m_tracker;
    m_tracker = nullptr;
    ReleaseGpuAllocation(m_allocations[0], m_resource);
    if (m_readMapped != nullptr)
        m_readMapped->Unmap(0, nullptr);
    m_readMapped = nullptr;
    m_readMapping = nullptr;
    for (uint32_t parity = 0; parity < 2; ++parity)
        ReleaseGpuAllocation(m_readBackAllocations[parity], m_readBack[parity]);
}

void* GpuBufferImpl::MapThroughUploadMemory()
{
    if (m_cpuData == nullptr) {
        UploadBufferManager* uploads = BufferUploads();
        if (uploads == nullptr)
            return nullptr;
        m_uploadId = uploads->Allocate(m_gpuSize, kBufferUploadAlignment);
        m_cpuData = uploads->GetCpuAddress(m_uploadId);
        if (m_cpuData == nullptr)
            return nullptr;
    }
    BindResource(m_resource);
    return m_cpuData;
}

void GpuBufferImpl::BindResource(host::gpu::Resource* resource)
{
    m_boundTarget = resource;
    m_binding = kBindResource;
    m_boundSize = m_gpuSize;
}

void* GpuBufferImpl::MapPerFrame(uint32_t mode)
{
    if (mode != kMapWrite || m_staging == nullptr || m_staging->mapped == nullptr)
        return nullptr;
    const uint32_t parity = GpuDeviceBase::NextFrameSlot() & 1;
    BindResource(NativeResource(parity));
    return m_staging->Half(parity);
}

void* GpuBufferImpl::MapDefault(uint32_t mode)
{
    // Reads see the read-back copy mapped at this frame's begin, until the flush.
    if (mode != kMapWrite)
        return m_readMapping;
    if (m_resource == nullptr)
        return nullptr;
    return MapThroughUploadMemory();
}

void* GpuBufferImpl::MapTransient(uint32_t mode, uint64_t bytes)
{
    void* memory = nullptr;
    if (mode == kMapWrite && bytes <= m_desc.size)
        if (GpuCommandList* recorder = GpuCommandList::OfCurrentThread())
            memory = recorder->AllocateUploadMemory(bytes, kTransientAlignment);
    m_boundTarget = memory;
    m_binding = memory != nullptr ? kBindUploadMemory : kBindNone;
    m_boundSize = memory != nullptr ? static_cast<uint32_t>(bytes) : 0;
    return memory;
}

void* GpuBufferImpl::MapShadowed(uint32_t mode)
{
    if (m_shadow != nullptr) {
        BindResource(m_resource);
        return m_shadow;
    }
    if (mode != kMapWrite || m_resource == nullptr)
        return nullptr;
    return MapThroughUploadMemory();
}

void GpuBufferImpl::MarkDirty()
{
    m_dirty = 1;
    if (GpuDevice* device = GpuDevice::Get())
        if (ResourceUpdateDispatcher* dispatcher = device->GetResourceUpdateDispatcher())
            dispatcher->AddToFlushSet(this);
}

void GpuBufferImpl::Flush()
{
    UploadBufferManager* uploads = BufferUploads();
    if (m_readMapped != nullptr) {
        const host::gpu::Range nothingWritten{0, 0};
        m_readMapped->Unmap(0, &nothingWritten);
    }
    m_readMapped = nullptr;
    m_readMapping = nullptr;
    // The buffer goes to this parity's copy, read when the parity comes round again; once per
    // frame begin, so that frames submitted together never read it back twice.
    host::gpu::Resource* readBack = m_readBack[GpuDeviceBase::NextFrameSlot() & 1];
    if (m_readBackDue != 0 && readBack != nullptr && uploads != nullptr)
        uploads->ReadBackBuffer(readBack, m_resource, host::gpu::kStateCommon);
    m_readBackDue = 0;
    if (m_dirty != 0 && m_resource != nullptr && uploads != nullptr) {
        if (m_shadow != nullptr) {
            // The whole CPU copy goes up.
            const uint64_t id = uploads->Allocate(m_gpuSize, kBufferUploadAlignment);
            if (uint8_t* data = uploads->GetCpuAddress(id)) {
                std::memcpy(data, m_shadow, m_gpuSize);
                uploads->CopyToBuffer(id, m_resource, m_gpuSize, host::gpu::kStateCommon);
            }
        } else if (m_cpuData != nullptr) {
            uploads->CopyToBuffer(m_uploadId, m_resource, m_gpuSize, host::gpu::kStateCommon);
            m_uploadId = UploadBufferManager::kNoUpload;
        }
    }
    if (m_shadow == nullptr)
        m_cpuData = nullptr;
    m_dirty = 0;
}
