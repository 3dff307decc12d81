#include "gpu/GpuTextureImpl.h"

#include "gpu/StreamedTextureRecord.h"
#include "gpu/state/ResourceStateTracker.h"

#include "gpu/GpuAdapters.h"
#include "gpu/GpuAllocatedResource.h"
#include "gpu/GpuDevice.h"
#include "gpu/ResourceUpdateDispatcher.h"
#include "gpu/StagingRecord.h"
#include "gpu/TexturePitch.h"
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

bool DeviceHolds96BitFormats()
{
    GpuDevice* device = GpuDevice::Get();
    return device == nullptr || (device->GetCapabilities().bits & kCapabilityThreeChannel32Textures) != 0;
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

// The fields every texture description has, into the 2D form.
template <class Desc>
GpuTexture2DDesc TwoDimensionalForm(const Desc& desc, uint16_t width, uint16_t height, uint16_t arraySize)
{
    GpuTexture2DDesc form;
    form.width = width;
    form.height = height;
    form.arraySize = arraySize;
    form.mipCount = desc.mipCount;
    form.format = desc.format;
    form.memoryKind = desc.memoryKind;
    form.bindFlags = desc.bindFlags;
    form.cpuAccessFlags = desc.cpuAccessFlags;
    form.allocationFlags = desc.allocationFlags;
    return form;
}

bool ValidateTextureDesc(const GpuTexture1DDesc& desc) { return ValidateTexture1DDesc(desc); }
bool ValidateTextureDesc(const GpuTexture2DDesc& desc) { return ValidateTexture2DDesc(desc); }
bool ValidateTextureDesc(const GpuTexture3DDesc& desc) { return ValidateTexture3DDesc(desc); }
bool ValidateTextureDesc(const GpuTextureCubeDesc& desc) { return ValidateTextureCubeDesc(desc); }
}  // namespace

GpuTextureImpl::GpuTextureImpl(GpuResource* owner, const GpuTexture1DDesc& desc)
    : GpuResourceImpl(owner), m_source(desc), m_desc(TwoDimensionalForm(desc, desc.width, 1, desc.arraySize)),
      m_dimension(k1D)
{
}

GpuTextureImpl::GpuTextureImpl(GpuResource* owner, const GpuTexture2DDesc& desc)
    : GpuResourceImpl(owner), m_source(desc), m_desc(desc), m_dimension(k2D)
{
}

GpuTextureImpl::GpuTextureImpl(GpuResource* owner, const GpuTexture3DDesc& desc)
    : GpuResourceImpl(owner), m_source(desc), m_desc(TwoDimensionalForm(desc, desc.width, desc.height, 1)),
      m_dimension(k3D), m_depth(desc.depth)
{
}

GpuTextureImpl::GpuTextureImpl(GpuResource* owner, const GpuTextureCubeDesc& desc)
    : GpuResourceImpl(owner),
      m_source(desc),
      m_desc(TwoDimensionalForm(desc, desc.edgeSize, desc.edgeSize, desc.arraySize)),
      m_dimension(kCube)
{
    m_desc.sampleCount = desc.sampleCount;
    m_desc.sampleQuality = desc.sampleQuality;
}

bool GpuTextureImpl::HasReadBack() const
{
    return m_readBack[0] != nullptr;
}

uint32_t GpuTextureImpl::RowPitch(uint32_t mip) const
{
    return m_dimension == kNone ? 0 : GetRowPitch(m_desc.format, m_desc.width, mip);
}

uint32_t GpuTextureImpl::SlicePitch(uint32_t mip) const
{
    return GetSliceSize(m_desc.format, m_desc.width, m_desc.height, mip);
}

uint32_t GpuTextureImpl::MipSize(uint32_t mip) const
{
    return GetSubresourceSize(m_desc.format, m_desc.width, m_desc.height, m_depth, mip);
}

uint64_t GpuTextureImpl::TotalSize() const
{
    uint64_t chain = 0;
    for (uint32_t mip = 0; mip < m_desc.mipCount; ++mip)
        chain += MipSize(mip);
    return chain * m_desc.arraySize;
}

uint64_t GpuTextureImpl::SubresourceOffset(uint32_t index) const
{
    const uint32_t mips = m_desc.mipCount != 0 ? m_desc.mipCount : 1;
    const uint32_t mip = index % mips;
    uint64_t below = 0;
    uint64_t chain = 0;
    for (uint32_t level = 0; level < mips; ++level) {
        if (level == mip)
            below = chain;
        chain += MipSize(level);
    }
    return below + uint64_t{index / mips} * chain;
}

void GpuTextureImpl::FillMappedLayout(uint32_t mip, void* address, GpuMappedLayout* layout) const
{
    if (layout == nullptr)
        return;
    layout->address = address;
    layout->rowPitch = address != nullptr ? RowPitch(mip) : 0;
    layout->depthPitch = address != nullptr ? SlicePitch(mip) : 0;
}

GpuUploadFootprint GpuTextureImpl::Footprint(uint32_t mip) const
{
    return GetUploadFootprint(m_desc.format, m_desc.width, m_desc.height, m_depth, mip, m_widen == 0);
}

uint64_t GpuTextureImpl::FootprintBytes(uint32_t mip) const
{
    const GpuUploadFootprint footprint = Footprint(mip);
    return uint64_t{footprint.rows} * footprint.depth * footprint.rowPitch;
}

bool GpuTextureImpl::Create(host::gpu::Device* device)
{
    if (device == nullptr || !std::visit([](const auto& desc) { return ValidateTextureDesc(desc); }, m_source))
        return false;
    const bool rgb96Usable = DeviceHolds96BitFormats();
    m_widen = SubstituteGpuFormat(m_desc.format, rgb96Usable) != m_desc.format ? 1 : 0;
    host::gpu::ResourceDesc native;
    host::gpu::ClearValue clear;
    const bool hasClear = std::visit(
        [&](const auto& desc) { return BuildResourceDesc(desc, rgb96Usable, &native, &clear); }, m_source);
    // The rules pass extents of 0 and unknown formats, which the native device refuses; a refusal
    // there counts as a fatal device error, so such a description is refused here.
    if (native.width == 0 || native.height == 0 || native.depthOrArraySize == 0 || native.mipLevels == 0 ||
        native.format == 0)
        return false;
    m_states.reset(new (std::nothrow) SubresourceState[SubresourceCount()]);
    if (m_states == nullptr)
        return false;
    const GpuMemoryKind kind = Kind();
    const uint32_t copies = kind == GpuMemoryKind::PerFrame ? 2 : 1;
    const bool dedicated = (m_desc.allocationFlags & kGpuAllocationDedicated) != 0;
    const bool reserved = (m_desc.allocationFlags & kGpuAllocationReserved) != 0 &&
                          (m_desc.cpuAccessFlags & kGpuCpuAccessReadBack) == 0;
    if (reserved) {
        if (!CreateReserved(native, hasClear ? &clear : nullptr, copies))
            return false;
    } else {
        for (uint32_t copy = 0; copy < copies; ++copy)
            if (!AllocateGpuResource(host::gpu::HeapType::kDefault, native, host::gpu::kStateCommon,
                                     hasClear ? &clear : nullptr, dedicated, this, &m_allocations[copy],
                                     &m_resources[copy]))
                return false;
    }
    if (copies == 1) {
        // Both parities use the one texture, each slot with its own reference.
        m_resources[1] = m_resources[0];
        m_resources[1]->AddRef();
    }
    Owner()->Account(static_cast<uint32_t>(m_resources[0]->ByteSize() * copies));
    if (!MakeStateTracker())
        return false;
    const bool readBack = (m_desc.cpuAccessFlags & kGpuCpuAccessReadBack) != 0 && kind == GpuMemoryKind::Default;
    if ((kind == GpuMemoryKind::Shadowed && (m_desc.cpuAccessFlags & kGpuCpuAccessNoShadow) == 0) || readBack) {
        const uint64_t bytes = TotalSize();
        m_cpuCopy = static_cast<uint8_t*>(std::calloc(bytes != 0 ? bytes : 1, 1));
        if (m_cpuCopy == nullptr)
            return false;
    }
    if (readBack && !CreateReadBack())
        return false;
    if (kind == GpuMemoryKind::PerFrame) {
        UploadBufferManager* uploads = TextureUploads();
        m_staging = uploads != nullptr ? uploads->CreateTextureStaging(m_resources, m_desc.format, m_desc.width,
                                                                       m_desc.height, m_depth, m_desc.mipCount,
                                                                       m_desc.arraySize, rgb96Usable)
                                       : nullptr;
        if (m_staging == nullptr)
            return false;
        SetRegistered(true);
    }
    return true;
}

bool GpuTextureImpl::CreateReadBack()
{
    // Read-back buffers hold the mips of array slice 0 at the upload pitch, one after another.
    uint64_t width = 0;
    m_readBackFootprints.resize(m_desc.mipCount);
    for (uint32_t mip = 0; mip < m_desc.mipCount; ++mip) {
        m_readBackFootprints[mip].offset = width;
        m_readBackFootprints[mip].footprint = ToNativeFootprint(Footprint(mip));
        width += (FootprintBytes(mip) + kTextureUploadAlignment - 1) & ~uint64_t{kTextureUploadAlignment - 1};
    }
    host::gpu::ResourceDesc bufferDesc;
    bufferDesc.dimension = host::gpu::ResourceDimension::kBuffer;
    bufferDesc.width = width;
    bufferDesc.height = 1;
    bufferDesc.depthOrArraySize = 1;
    bufferDesc.mipLevels = 1;
    bufferDesc.sampleCount = 1;
    bufferDesc.layout = host::gpu::TextureLayout::kRowMajor;
    for (uint32_t parity = 0; parity < 2; ++parity)
        if (!AllocateGpuResource(host::gpu::HeapType::kReadback, bufferDesc, host::gpu::kStateCopyDest, nullptr, false,
                                 this, &m_readBackAllocations[parity], &m_readBack[parity]))
            return false;
    m_readEntries.reset(new (std::nothrow) GpuMappedLayout[SubresourceCount()]);
    return m_readEntries != nullptr;
}

bool GpuTextureImpl::WrapExternalTexture(host::gpu::Resource* resource, bool rewrap)
{
    if (resource == nullptr)
        return false;
    const host::gpu::ResourceDesc& native = resource->GetDesc();
    GpuTexture2DDesc desc;
    desc.width = static_cast<uint16_t>(native.width);
    desc.height = static_cast<uint16_t>(native.height);
    desc.mipCount = native.mipLevels;
    desc.arraySize = native.depthOrArraySize;
    desc.format = DxgiToGpuFormat(native.format);
    desc.sampleCount = native.sampleCount;
    desc.sampleQuality = native.sampleQuality;
    desc.memoryKind = ToByte(GpuMemoryKind::External);
    if ((native.flags & host::gpu::kResourceFlagDenyShaderResource) == 0)
        desc.bindFlags |= kGpuBindShaderResource;
    if ((native.flags & host::gpu::kResourceFlagAllowRenderTarget) != 0)
        desc.bindFlags |= kGpuBindRenderTarget;
    if ((native.flags & host::gpu::kResourceFlagAllowDepthStencil) != 0)
        desc.bindFlags |= kGpuBindDepthStencil;
    if ((native.flags & host::gpu::kResourceFlagAllowUnorderedAccess) != 0)
        desc.bindFlags |= kGpuBindUnorderedAccess;
    if (!rewrap && !ValidateTexture2DDesc(desc))
        return false;
    m_source = desc;
    m_desc = desc;
    m_dimension = k2D;
    m_depth = 1;
    if (m_states == nullptr || !rewrap)
        m_states.reset(new (std::nothrow) SubresourceState[SubresourceCount()]);
    for (host::gpu::Resource*& slot : m_resources) {
        if (slot != nullptr)
            slot->Release();
        slot = nullptr;
    }
    // The caller's reference goes to the first slot.
    m_resources[0] = resource;
    m_resources[1] = resource;
    resource->AddRef();
    return m_states != nullptr && MakeStateTracker();
}

bool GpuTextureImpl::MakeStateTracker()
{
    delete m_tracker;
    m_tracker = nullptr;
    const GpuMemoryKind kind = Kind();
    if (kind == GpuMemoryKind::PerFrame || kind == GpuMemoryKind::Shadowed)
        return true;
    // Textures with simultaneous access leave COMMON by themselves, like buffers.
    const bool promotable =
        (m_resources[0]->GetDesc().flags & host::gpu::kResourceFlagAllowSimultaneousAccess) != 0;
    m_tracker = new (std::nothrow) ResourceStateTracker();
    return m_tracker != nullptr && m_tracker->Initialize(m_resources[0], SubresourceCount(), promotable);
}

void GpuTextureImpl::ScheduleFrameWork()
{
    if (HasReadBack() || m_tracker != nullptr)
        if (ResourceUpdateDispatcher* dispatcher = TextureDispatcher())
            dispatcher->AddToFrameSet(this);
}

void GpuTextureImpl::UnscheduleFrameWork()
{
    if (HasReadBack() || m_tracker != nullptr)
        if (ResourceUpdateDispatcher* dispatcher = TextureDispatcher())
            dispatcher->RemoveFromFrameSet(this);
}

void GpuTextureImpl::PrepareDeferredDestroy()
{
    // The streaming pass leaves a texture that is about to go alone.
    if (m_streamed != nullptr)
        m_streamed->SetState(StreamedTextureRecord::kStateDestroying);
    // No more staging copies into textures that are about to go.
    if (m_staging != nullptr)
        if (UploadBufferManager* uploads = TextureUploads())
            uploads->RetireStaging(m_staging);
}

void GpuTextureImpl::OnFrameBegin()
{
    if (m_tracker != nullptr)
        m_tracker->BeginFrame();
    if (!HasReadBack())
        return;
    // Until this frame's flush, reads see what the read-back buffer of this parity received.
    for (uint32_t index = 0; index < SubresourceCount(); ++index)
        FillMappedLayout(index % m_desc.mipCount, m_cpuCopy + SubresourceOffset(index), &m_readEntries[index]);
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
    const GpuUploadFootprint footprint = Footprint(index);
    const uint32_t rows = footprint.rows * footprint.depth;
    const TexelWidening widening = TexelWideningOf(m_desc.format, m_widen != 0, m_desc.width, index);
    if (widening.on)
        // The texture holds four channels where the caller reads three: the fourth is dropped.
        for (uint32_t row = 0; row < rows; ++row)
            for (uint32_t texel = 0; texel < widening.texelsPerRow; ++texel)
                std::memcpy(target + uint64_t{row} * entry.rowPitch + texel * 12,
                            source + uint64_t{row} * placed.footprint.rowPitch + texel * 16, 12);
    else if (entry.rowPitch >= placed.footprint.rowPitch)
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

void GpuTextureImpl::DropData(SubresourceState& state)
{
    if (state.ownsData != 0)
        std::free(state.data);
    state.data = nullptr;
    state.ownsData = 0;
}

void GpuTextureImpl::ReleaseContents()
{
    // Released without the deferred queue, the object must not stay in the dispatcher's sets.
    if (ResourceUpdateDispatcher* dispatcher = TextureDispatcher()) {
        UnscheduleFrameWork();
        dispatcher->RemoveFromFlushSet(this);
    }
    UploadBufferManager* uploads = TextureUploads();
    if (m_states != nullptr)
        for (uint32_t i = 0; i < SubresourceCount(); ++i) {
            if (m_states[i].uploadId != UploadBufferManager::kNoUpload && uploads != nullptr)
                uploads->Free(m_states[i].uploadId);
            DropData(m_states[i]);
        }
    m_states.reset();
    if (m_staging != nullptr && uploads != nullptr)
        uploads->ReleaseStaging(m_staging);
    m_staging = nullptr;
    ReleaseStreamedRecord();
    SetRegistered(false);
    for (uint32_t parity = 0; parity < 2; ++parity) {
        ReleaseGpuAllocation(m_allocations[parity], m_resources[parity]);
        ReleaseGpuAllocation(m_readBackAllocations[parity], m_readBack[parity]);
    }
    m_readEntries.reset();
    std::free(m_cpuCopy);
    m_cpuCopy = nullptr;
    delete m_tracker;
    m_tracker = nullptr;
}

void GpuTextureImpl::MarkDirty(uint32_t index)
{
    m_states[index].dirty = 1;
    if (ResourceUpdateDispatcher* dispatcher = TextureDispatcher())
        dispatcher->AddToFlushSet(this);
}

uint64_t GpuTextureImpl::UploadConverted(const uint8_t* source, uint32_t index)
{
    UploadBufferManager* uploads = TextureUploads();
    const uint32_t mip = index % m_desc.mipCount;
    if (uploads == nullptr || source == nullptr)
        return UploadBufferManager::kNoUpload;
    const GpuUploadFootprint footprint = Footprint(mip);
    const uint64_t id = uploads->Allocate(FootprintBytes(mip), kTextureUploadAlignment);
    if (uint8_t* target = uploads->GetCpuAddress(id))
        CopyRowsToUploadPitch(source, RowPitch(mip), target, footprint.rowPitch, footprint.rows * footprint.depth,
                              TexelWideningOf(m_desc.format, m_widen != 0, m_desc.width, mip));
    return id;
}

void GpuTextureImpl::Flush()
{
    UploadBufferManager* uploads = TextureUploads();
    const uint32_t parity = TextureFrameParity();
    if (m_readBackDue != 0) {
        m_readBackDue = 0;
        // Reads end here; the texture as this frame found it goes to this parity's buffer, to be
        // read when the parity comes round again.
        for (uint32_t index = 0; index < SubresourceCount(); ++index)
            m_readEntries[index] = GpuMappedLayout();
        if (uploads != nullptr)
            uploads->ReadBackTexture(m_readBack[parity], m_resources[parity], m_readBackFootprints.data(),
                                     m_desc.mipCount, host::gpu::kStateCommon);
    }
    const GpuMemoryKind kind = Kind();
    for (uint32_t index = 0; index < SubresourceCount(); ++index) {
        SubresourceState& state = m_states[index];
        if (state.dirty == 0 || uploads == nullptr || m_resources[parity] == nullptr) {
            state.dirty = 0;
            continue;
        }
        state.dirty = 0;
        const uint32_t mip = index % m_desc.mipCount;
        const GpuUploadFootprint footprint = Footprint(mip);
        uint64_t id = UploadBufferManager::kNoUpload;
        if (kind == GpuMemoryKind::Default && state.data != nullptr) {
            // The packed rows sit at the start of their upload allocation: spread them to the
            // upload pitch in place.
            RespaceRowsInPlace(state.data, RowPitch(mip), footprint.rowPitch, footprint.rows * footprint.depth,
                               TexelWideningOf(m_desc.format, m_widen != 0, m_desc.width, mip));
            id = state.uploadId;
            state.data = nullptr;
        } else if (kind == GpuMemoryKind::Shadowed) {
            id = m_cpuCopy != nullptr ? UploadConverted(m_cpuCopy + SubresourceOffset(index), index) : state.uploadId;
        }
        state.uploadId = UploadBufferManager::kNoUpload;
        if (id != UploadBufferManager::kNoUpload)
            uploads->CopyToTexture(id, m_resources[parity], index, static_cast<uint32_t>(FootprintBytes(mip)),
                                   ToNativeFootprint(footprint), host::gpu::kStateCommon);
    }
}
