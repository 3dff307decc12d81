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

#include <cstring>
#include <new>

namespace {
constexpr uint32_t kTextureUploadAlignment = 512;

UploadBufferManager* TextureUploads()
{
    GpuDevice* device = GpuDevice::Get();
    return device != nullptr ? device->GetUploadBufferManager() : nullptr;
}
}  // namespace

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
    return true;
}

void GpuTextureImpl::ReleaseContents()
{
    if (m_states != nullptr)
        if (UploadBufferManager* uploads = TextureUploads())
            for (uint32_t i = 0; i < SubresourceCount(); ++i)
                if (m_states[i].uploadId != UploadBufferManager::kNoUpload)
                    uploads->Free(m_states[i].uploadId);
    m_states.reset();
    if (m_resource != nullptr)
        m_resource->Release();
    m_resource = nullptr;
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
        host::gpu::SubresourceFootprint native;
        native.format = footprint.dxgiFormat;
        native.width = footprint.width;
        native.height = footprint.height;
        native.depth = footprint.depth;
        native.rowPitch = footprint.rowPitch;
        uploads->CopyToTexture(state.uploadId, m_resource, index, footprint.rows * footprint.depth * footprint.rowPitch,
                               native, host::gpu::kStateCommon);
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
