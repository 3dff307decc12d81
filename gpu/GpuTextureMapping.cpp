// The kind-specific halves of texture subresource mappings, and the texture handle's mapping
// and geometry calls.
#include "gpu/GpuTextureImpl.h"

#include "gpu/GpuDeviceBase.h"
#include "gpu/MappingLock.h"
#include "gpu/StagingRecord.h"
#include "gpu/TexturePitch.h"
#include "gpu/UploadBufferManager.h"
#include "gpu/GpuDevice.h"
#include "gpu/commands/GpuCommandList.h"
#include "gpu/format/GpuSizeRules.h"
#include "gpu/object/GpuResource.h"

#include <cstdlib>

namespace {
constexpr uint32_t kMappedTextureAlignment = 512;
constexpr uint32_t kTransientTextureAlignment = 256;

UploadBufferManager* MappingUploads()
{
    GpuDevice* device = GpuDevice::Get();
    return device != nullptr ? device->GetUploadBufferManager() : nullptr;
}
}  // namespace

uint8_t* GpuTextureImpl::TakeCpuData(SubresourceState& state, uint32_t mip)
{
    if (state.data == nullptr) {
        state.data = static_cast<uint8_t*>(std::malloc(MipSize(mip) != 0 ? MipSize(mip) : 1));
        state.ownsData = state.data != nullptr ? 1 : 0;
    }
    return state.data;
}

void* GpuTextureImpl::MapDefault(uint32_t index, uint32_t mode, GpuMappedLayout* layout)
{
    if (mode != kMapWrite)
        return MapReadBack(index, layout);
    SubresourceState& state = m_states[index];
    const uint32_t mip = index % m_desc.mipCount;
    // Packed rows go straight into upload memory sized for the upload pitch.
    if (state.data == nullptr)
        if (UploadBufferManager* uploads = MappingUploads()) {
            state.uploadId = uploads->Allocate(FootprintBytes(mip), kMappedTextureAlignment);
            state.data = uploads->GetCpuAddress(state.uploadId);
        }
    FillMappedLayout(mip, state.data, layout);
    return state.data;
}

void* GpuTextureImpl::MapPerFrame(uint32_t index, uint32_t mode, GpuMappedLayout* layout)
{
    if (mode != kMapWrite || m_staging == nullptr || m_staging->mapped == nullptr)
        return nullptr;
    const uint32_t mip = index % m_desc.mipCount;
    uint8_t* data = TakeCpuData(m_states[index], mip);
    FillMappedLayout(mip, data, layout);
    return data;
}

void* GpuTextureImpl::MapTransient(uint32_t index, uint32_t mode, GpuMappedLayout* layout)
{
    const uint32_t mip = index % m_desc.mipCount;
    void* data = nullptr;
    if (mode == kMapWrite)
        if (GpuCommandList* recorder = GpuCommandList::OfCurrentThread())
            data = recorder->AllocateUploadMemory(MipSize(mip), kTransientTextureAlignment);
    FillMappedLayout(mip, data, layout);
    return data;
}

void* GpuTextureImpl::MapShadowed(uint32_t index, uint32_t mode, GpuMappedLayout* layout)
{
    const uint32_t mip = index % m_desc.mipCount;
    uint8_t* data = nullptr;
    if (m_cpuCopy != nullptr)
        data = m_cpuCopy + SubresourceOffset(index);
    else if (mode == kMapWrite)
        data = TakeCpuData(m_states[index], mip);
    FillMappedLayout(mip, data, layout);
    return data;
}

void GpuTextureImpl::UnmapPerFrame(uint32_t index, uint32_t mode)
{
    SubresourceState& state = m_states[index];
    if (mode != kMapWrite || state.data == nullptr || m_staging == nullptr || m_staging->mapped == nullptr) {
        DropData(state);
        return;
    }
    // Into this parity's half: the slice's place, then the mip's within it.
    const uint32_t mip = index % m_desc.mipCount;
    const uint32_t slice = index / m_desc.mipCount;
    const StagingFootprint& placed = m_staging->footprints[mip];
    uint8_t* target =
        m_staging->Half(GpuDeviceBase::NextFrameSlot() & 1) + uint64_t{slice} * m_staging->sliceSize + placed.offset;
    const GpuUploadFootprint footprint = Footprint(mip);
    CopyRowsToUploadPitch(state.data, RowPitch(mip), target, footprint.rowPitch, footprint.rows * footprint.depth,
                          TexelWideningOf(m_desc.format, m_widen != 0, m_desc.width, mip));
    DropData(state);
}

void GpuTextureImpl::UnmapShadowed(uint32_t index, uint32_t mode)
{
    if (mode != kMapWrite)
        return;
    SubresourceState& state = m_states[index];
    if (m_cpuCopy == nullptr) {
        // The written data goes up at once; a second write before the flush replaces the first.
        const uint64_t id = UploadConverted(state.data, index);
        if (UploadBufferManager* uploads = MappingUploads(); uploads != nullptr && state.uploadId != UploadBufferManager::kNoUpload)
            uploads->Free(state.uploadId);
        state.uploadId = id;
        DropData(state);
    }
    MarkDirty(index);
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
    switch (impl->Kind()) {
    case GpuMemoryKind::Default: address = impl->MapDefault(index, mode, layout); break;
    case GpuMemoryKind::PerFrame: address = impl->MapPerFrame(index, mode, layout); break;
    case GpuMemoryKind::Transient: address = impl->MapTransient(index, mode, layout); break;
    case GpuMemoryKind::Shadowed: address = impl->MapShadowed(index, mode, layout); break;
    default: state->data = nullptr; break;  // external textures never map
    }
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
    if (state == nullptr)
        return;
    const int32_t held = state->lock.load(std::memory_order_acquire);
    if (held == 1)
        return;
    const uint32_t mode = held == 0 ? kMapWrite : kMapRead;
    switch (impl->Kind()) {
    case GpuMemoryKind::Default: impl->MarkDirty(index); break;
    case GpuMemoryKind::PerFrame: impl->UnmapPerFrame(index, mode); break;
    case GpuMemoryKind::Shadowed: impl->UnmapShadowed(index, mode); break;
    default: break;
    }
    ReleaseSubresourceLock(*impl, *state);
}

uint32_t GpuTexture::GetWidth(GpuResource* texture)
{
    const GpuTextureImpl* impl = TextureImplOf(texture);
    return impl != nullptr ? impl->Desc().width : 1;
}

uint32_t GpuTexture::GetHeight(GpuResource* texture)
{
    const GpuTextureImpl* impl = TextureImplOf(texture);
    return impl != nullptr ? impl->Desc().height : 1;
}

uint32_t GpuTexture::GetDepth(GpuResource* texture)
{
    const GpuTextureImpl* impl = TextureImplOf(texture);
    return impl != nullptr ? impl->Depth() : 1;
}

uint32_t GpuTexture::GetMipCount(GpuResource* texture)
{
    const GpuTextureImpl* impl = TextureImplOf(texture);
    return impl != nullptr ? impl->Desc().mipCount : 1;
}

uint32_t GpuTexture::GetArraySize(GpuResource* texture)
{
    const GpuTextureImpl* impl = TextureImplOf(texture);
    return impl != nullptr ? impl->ArraySize() : 1;
}

GpuFormat GpuTexture::GetFormat(GpuResource* texture)
{
    const GpuTextureImpl* impl = TextureImplOf(texture);
    return impl != nullptr ? impl->Desc().format : 0;
}

uint32_t GpuTexture::GetSubresourceCount(GpuResource* texture)
{
    const GpuTextureImpl* impl = TextureImplOf(texture);
    return impl != nullptr ? impl->SubresourceCount() : 1;
}

uint32_t GpuTexture::GetRowPitch(GpuResource* texture, uint32_t mip)
{
    const GpuTextureImpl* impl = TextureImplOf(texture);
    return impl != nullptr ? impl->RowPitch(mip) : 0;
}

uint32_t GpuTexture::GetSlicePitch(GpuResource* texture, uint32_t mip)
{
    const GpuTextureImpl* impl = TextureImplOf(texture);
    return impl != nullptr ? impl->SlicePitch(mip) : GetSliceSize(0, 0, 1, 1);
}

uint32_t GpuTexture::GetMipSize(GpuResource* texture, uint32_t mip)
{
    const GpuTextureImpl* impl = TextureImplOf(texture);
    return impl != nullptr ? impl->MipSize(mip) : 0;
}

uint64_t GpuTexture::GetTotalSize(GpuResource* texture)
{
    const GpuTextureImpl* impl = TextureImplOf(texture);
    return impl != nullptr ? impl->TotalSize() : 0;
}

uint64_t GpuTexture::GetSubresourceOffset(GpuResource* texture, uint32_t index)
{
    const GpuTextureImpl* impl = TextureImplOf(texture);
    return impl != nullptr ? impl->SubresourceOffset(index) : 0;
}

void GpuTexture::FillMappedLayout(GpuResource* texture, uint32_t mip, void* address, GpuMappedLayout* layout)
{
    if (const GpuTextureImpl* impl = TextureImplOf(texture))
        impl->FillMappedLayout(mip, address, layout);
    else if (layout != nullptr)
        *layout = GpuMappedLayout{address, 0, 0};
}
