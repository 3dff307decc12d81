#include "gpu/GpuTextureImpl.h"

#include "gpu/GpuDevice.h"
#include "gpu/MappingLock.h"
#include "gpu/ResourceUpdateDispatcher.h"
#include "gpu/UploadBufferManager.h"
#include "gpu/format/GpuDescValidation.h"
#include "gpu/format/GpuNativeDesc.h"
#include "gpu/format/GpuSizeRules.h"
#include "gpu/object/GpuResource.h"
#include "host/gpu/Device.h"
#include "host/gpu/Resource.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
constexpr uint32_t kTextureUploadAlignment = 512;

UploadBufferManager* TextureUploads()
{
    GpuDevice* device = GpuDevice::Get();
    return device != nullptr ? device->GetUploadBufferManager() : nullptr;
}

ResourceUpdateDispatcher* TextureDispatcher()
{
    GpuDevice* device = GpuDevice::Get();
    return device != nullptr ? device->GetResourceUpdateDispatcher() : nullptr;
}

// The parity of the frame being recorded: its copies and read-back buffers are the ones used.
uint32_t TextureFrameParity()
{
    return GpuDeviceBase::NextFrameSlot() & 1;
}

host::gpu::SubresourceFootprint ToNativeFootprint(const GpuUploadFootprint& footprint)
{
    host::gpu::SubresourceFootprint native;
    native.format = footprint.dxgiFormat;
    native.width = footprint.width;
    native.height = footprint.height;
    native.depth = footprint.depth;
    native.rowPitch = footprint.rowPitch;
    return native;
}
}  // namespace

bool GpuTextureImpl::HasReadBack() const
{
    return m_readBack[0] != nullptr;
}

bool GpuTextureImpl::Create(host::gpu::Device* device)
{
    if (device == nullptr || !ValidateTexture2DDesc(m_desc))
        return false;
    host::gpu::ResourceDesc native;
    host::gpu::ClearValue clear;
    const bool hasClear = BuildResourceDesc(m_desc, false, &native, &clear);
    m_states.reset(new (std::nothrow) SubresourceState[SubresourceCount()]);
    if (m_states == nullptr)
        return false;
    if (host::gpu::Failed(device->CreateCommittedResource(host::gpu::HeapType::kDefault, native, host::gpu::kStateCommon,
                                                          hasClear ? &clear : nullptr, &m_resource)))
        return false;
    Owner()->Account(static_cast<uint32_t>(m_resource->ByteSize()));
    if ((m_desc.cpuAccessFlags & kGpuCpuAccessReadBack) == 0 || m_desc.memoryKind != ToByte(GpuMemoryKind::Default))
        return true;
    // Read-back buffers hold the mips of array slice 0 at the upload pitch, one after another.
    uint64_t width = 0;
    m_readBackFootprints.resize(m_desc.mipCount);
    for (uint32_t mip = 0; mip < m_desc.mipCount; ++mip) {
        const GpuUploadFootprint footprint = GetUploadFootprint(m_desc.format, m_desc.width, m_desc.height, 1, mip, true);
        m_readBackFootprints[mip].offset = width;
        m_readBackFootprints[mip].footprint = ToNativeFootprint(footprint);
        width += uint64_t{footprint.rows} * footprint.depth * footprint.rowPitch;
    }
    host::gpu::ResourceDesc bufferDesc;
    bufferDesc.dimension = host::gpu::ResourceDimension::kBuffer;
    bufferDesc.width = width;
    bufferDesc.height = 1;
    bufferDesc.depthOrArraySize = 1;
    bufferDesc.mipLevels = 1;
    bufferDesc.sampleCount = 1;
    bufferDesc.layout = host::gpu::TextureLayout::kRowMajor;
    for (host::gpu::Resource*& readBack : m_readBack)
        if (host::gpu::Failed(device->CreateCommittedResource(host::gpu::HeapType::kReadback, bufferDesc,
                                                              host::gpu::kStateCopyDest, nullptr, &readBack)))
            return false;
    const uint64_t copyBytes = GetTextureSize(m_desc);
    m_cpuCopy = static_cast<uint8_t*>(std::calloc(copyBytes != 0 ? copyBytes : 1, 1));
    m_readEntries.reset(new (std::nothrow) GpuMappedLayout[SubresourceCount()]);
    return m_cpuCopy != nullptr && m_readEntries != nullptr;
}

void GpuTextureImpl::ScheduleFrameWork()
{
    if (HasReadBack())
        if (ResourceUpdateDispatcher* dispatcher = TextureDispatcher())
            dispatcher->AddToFrameSet(this);
}

void GpuTextureImpl::UnscheduleFrameWork()
{
    if (HasReadBack())
        if (ResourceUpdateDispatcher* dispatcher = TextureDispatcher())
            dispatcher->RemoveFromFrameSet(this);
}

void GpuTextureImpl::OnFrameBegin()
{
    if (!HasReadBack())
        return;
    // Until this frame's flush, reads see what the read-back buffer of this parity received.
    uint64_t offset = 0;
    for (uint32_t index = 0; index < SubresourceCount(); ++index) {
        const uint32_t mip = index % m_desc.mipCount;
        FillMappedLayout(mip, m_cpuCopy + offset, &m_readEntries[index]);
        offset += GetSubresourceSize(m_desc.format, m_desc.width, m_desc.height, 1, mip);
    }
    m_readBackDue = 1;
    if (ResourceUpdateDispatcher* dispatcher = TextureDispatcher())
        dispatcher->AddToFlushSet(this);
}

void* GpuTextureImpl::MapReadBack(uint32_t index, GpuMappedLayout* layout)
{
    // The read-back buffers hold array slice 0 only: a later slice has nothing to read.
    if (m_readEntries == nullptr || index >= m_desc.mipCount || m_readEntries[index].address == nullptr)
        return nullptr;
    const GpuMappedLayout& entry = m_readEntries[index];
    host::gpu::Resource* readBack = m_readBack[TextureFrameParity()];
    void* mapped = nullptr;
    if (host::gpu::Failed(readBack->Map(0, nullptr, &mapped)) || mapped == nullptr)
        return nullptr;
    const host::gpu::PlacedSubresourceFootprint& placed = m_readBackFootprints[index];
    const auto* source = static_cast<const uint8_t*>(mapped) + placed.offset;
    auto* target = static_cast<uint8_t*>(entry.address);
    const GpuUploadFootprint footprint = GetUploadFootprint(m_desc.format, m_desc.width, m_desc.height, 1, index, true);
    const uint32_t rows = footprint.rows * footprint.depth;
    if (entry.rowPitch >= placed.footprint.rowPitch)
        std::memcpy(target, source, uint64_t{rows} * placed.footprint.rowPitch);
    else
        for (uint32_t row = 0; row < rows; ++row)
            std::memcpy(target + uint64_t{row} * entry.rowPitch, source + uint64_t{row} * placed.footprint.rowPitch,
                        entry.rowPitch);
    readBack->Unmap(0, nullptr);
    if (layout != nullptr)
        *layout = entry;
    return entry.address;
}

void GpuTextureImpl::ReleaseContents()
{
    // Released without the deferred queue, the object must not stay in the dispatcher's sets.
    if (ResourceUpdateDispatcher* dispatcher = TextureDispatcher()) {
        UnscheduleFrameWork();
        dispatcher->RemoveFromFlushSet(this);
    }
    if (m_states != nullptr)
        if (UploadBufferManager* uploads = TextureUploads())
            for (uint32_t i = 0; i < SubresourceCount(); ++i)
                if (m_states[i].uploadId != UploadBufferManager::kNoUpload)
                    uploads->Free(m_states[i].uploadId);
    m_states.reset();
    if (m_resource != nullptr)
        m_resource->Release();
    m_resource = nullptr;
    for (host::gpu::Resource*& readBack : m_readBack) {
        if (readBack != nullptr)
            readBack->Release();
        readBack = nullptr;
    }
    m_readEntries.reset();
    std::free(m_cpuCopy);
    m_cpuCopy = nullptr;
}

void GpuTextureImpl::FillMappedLayout(uint32_t mip, void* address, GpuMappedLayout* layout) const
{
    if (layout == nullptr)
        return;
    layout->address = address;
    layout->rowPitch = address != nullptr ? GetRowPitch(m_desc.format, m_desc.width, mip) : 0;
    layout->depthPitch = address != nullptr ? GetSliceSize(m_desc.format, m_desc.width, m_desc.height, mip) : 0;
}

void* GpuTextureImpl::MapDefault(uint32_t index, uint32_t mode, GpuMappedLayout* layout)
{
    if (mode != kMapWrite)
        return MapReadBack(index, layout);
    SubresourceState& state = m_states[index];
    const uint32_t mip = index % m_desc.mipCount;
    if (mode == kMapWrite && state.data == nullptr) {
        UploadBufferManager* uploads = TextureUploads();
        const GpuUploadFootprint footprint = GetUploadFootprint(m_desc.format, m_desc.width, m_desc.height, 1, mip, true);
        if (uploads != nullptr) {
            state.uploadId = uploads->Allocate(uint64_t{footprint.rows} * footprint.depth * footprint.rowPitch,
                                               kTextureUploadAlignment);
            state.data = uploads->GetCpuAddress(state.uploadId);
        }
    }
    void* address = mode == kMapWrite ? state.data : nullptr;
    FillMappedLayout(mip, address, layout);
    return address;
}

void GpuTextureImpl::MarkDirty(uint32_t index)
{
    m_states[index].dirty = 1;
    if (GpuDevice* device = GpuDevice::Get())
        if (ResourceUpdateDispatcher* dispatcher = device->GetResourceUpdateDispatcher())
            dispatcher->AddToFlushSet(this);
}

void GpuTextureImpl::Flush()
{
    UploadBufferManager* uploads = TextureUploads();
    if (m_readBackDue != 0) {
        m_readBackDue = 0;
        // Reads end here; the texture as this frame found it goes to this parity's buffer, to be
        // read when the parity comes round again.
        for (uint32_t index = 0; index < SubresourceCount(); ++index)
            m_readEntries[index] = GpuMappedLayout();
        if (uploads != nullptr)
            uploads->ReadBackTexture(m_readBack[TextureFrameParity()], m_resource, m_readBackFootprints.data(),
                                     m_desc.mipCount, host::gpu::kStateCommon);
    }
    for (uint32_t index = 0; index < SubresourceCount(); ++index) {
        SubresourceState& state = m_states[index];
        if (state.dirty == 0 || state.data == nullptr || uploads == nullptr || m_resource == nullptr) {
            state.dirty = 0;
            continue;
        }
        const uint32_t mip = index % m_desc.mipCount;
        const GpuUploadFootprint footprint = GetUploadFootprint(m_desc.format, m_desc.width, m_desc.height, 1, mip, true);
        const uint32_t packed = GetRowPitch(m_desc.format, m_desc.width, mip);
        // Rows move from their packed places to the upload pitch in place, last row first, so no
        // row lands on one not yet moved.
        if (packed != footprint.rowPitch)
            for (uint32_t row = footprint.rows * footprint.depth; row-- > 1;)
                std::memmove(state.data + uint64_t{row} * footprint.rowPitch, state.data + uint64_t{row} * packed, packed);
        uploads->CopyToTexture(state.uploadId, m_resource, index, footprint.rows * footprint.depth * footprint.rowPitch,
                               ToNativeFootprint(footprint), host::gpu::kStateCommon);
        state.uploadId = UploadBufferManager::kNoUpload;
        state.data = nullptr;
        state.dirty = 0;
    }
}

namespace {
GpuTextureImpl* TextureImplOf(GpuResource* texture)
{
    if (texture == nullptr || texture->Kind() != GpuObjectKind::kTexture)
        return nullptr;
    return static_cast<GpuTextureImpl*>(texture->Implementation());
}

void ReleaseSubresourceLock(GpuTextureImpl& texture, GpuTextureImpl::SubresourceState& state)
{
    if (ReleaseMappingLock(state.lock) == 0)
        texture.PendingWrites().fetch_sub(1, std::memory_order_acq_rel);
}
}  // namespace

void* GpuTexture::MapSubresource(GpuResource* texture, uint32_t index, uint32_t mode, GpuMappedLayout* layout)
{
    if (layout != nullptr)
        *layout = GpuMappedLayout();
    GpuTextureImpl* impl = TextureImplOf(texture);
    GpuTextureImpl::SubresourceState* state = impl != nullptr ? impl->Subresource(index) : nullptr;
    if (state == nullptr || !TryTakeMappingLock(state->lock, mode))
        return nullptr;
    if (mode == kMapWrite)
        impl->PendingWrites().fetch_add(1, std::memory_order_acq_rel);
    void* address = nullptr;
    if (impl->Desc().memoryKind == ToByte(GpuMemoryKind::Default))
        address = impl->MapDefault(index, mode, layout);
    if (address == nullptr) {
        impl->FillMappedLayout(index % impl->Desc().mipCount, nullptr, layout);
        ReleaseSubresourceLock(*impl, *state);
    }
    return address;
}

void GpuTexture::UnmapSubresource(GpuResource* texture, uint32_t index)
{
    GpuTextureImpl* impl = TextureImplOf(texture);
    GpuTextureImpl::SubresourceState* state = impl != nullptr ? impl->Subresource(index) : nullptr;
    if (state == nullptr || state->lock.load(std::memory_order_acquire) == 1)
        return;
    if (impl->Desc().memoryKind == ToByte(GpuMemoryKind::Default))
        impl->MarkDirty(index);
    ReleaseSubresourceLock(*impl, *state);
}
