#include "host/gpu/Device.h"

#include "host/gpu/BuiltInKernels.h"
#include "host/gpu/CommandAllocator.h"
#include "host/gpu/CommandList.h"
#include "host/gpu/CommandSignature.h"
#include "host/gpu/CommandQueue.h"
#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/DxgiFormat.h"
#include "host/gpu/Fence.h"
#include "host/gpu/Heap.h"
#include "host/gpu/QueryHeap.h"
#include "host/gpu/Resource.h"
#include "host/gpu/Scheduler.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace host::gpu {

namespace {

constexpr uint64_t kPlacementAlignment = 65536;

DescriptorRecord* RecordAt(CpuDescriptorHandle handle)
{
    return reinterpret_cast<DescriptorRecord*>(handle.ptr);
}

template <class T>
HResult Hand(T* object, T** out)
{
    if (object == nullptr)
        return kOutOfMemory;
    *out = object;
    return kOk;
}

}  // namespace

Device* Device::Create(const AdapterProfile& profile)
{
    FaultInjection& pending = FaultsOfNextDevice();
    if (Failed(pending.Check(CreateCall::kDevice))) {
        pending.Clear();
        return nullptr;
    }
    RegisterBuiltInKernels();
    Device* device = new (std::nothrow) Device(profile);
    if (device != nullptr)
        device->m_faults.TakeRules(pending);
    return device;
}

Device::Device(const AdapterProfile& profile) : m_profile(profile), m_scheduler(new Scheduler(*this)) {}

Device::~Device() = default;

uint32_t Device::Release()
{
    const uint32_t remaining = m_references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0)
        delete this;
    return remaining;
}

uint64_t Device::ReadTimestamp()
{
    return m_timestamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

HResult Device::ValidateResourceDesc(const ResourceDesc& desc) const
{
    if (desc.dimension == ResourceDimension::kBuffer) {
        if (desc.width == 0 || desc.height != 1 || desc.depthOrArraySize != 1 || desc.mipLevels != 1 ||
            desc.format != kFormatUnknown || desc.layout != TextureLayout::kRowMajor)
            return kInvalidArg;
        return kOk;
    }
    if (desc.dimension != ResourceDimension::kTexture1D && desc.dimension != ResourceDimension::kTexture2D &&
        desc.dimension != ResourceDimension::kTexture3D)
        return kInvalidArg;
    if (desc.width == 0 || desc.height == 0 || desc.depthOrArraySize == 0 || GetFormatInfo(desc.format).bytesPerElement == 0)
        return kInvalidArg;
    return PackedResourceSize(desc) == 0 ? kInvalidArg : kOk;
}

HResult Device::CreateCommittedResource(HeapType heapType, const ResourceDesc& desc, uint32_t initialState,
                                        const ClearValue*, Resource** resource)
{
    if (resource == nullptr)
        return kInvalidArg;
    *resource = nullptr;
    if (const HResult fault = m_faults.Check(CreateCall::kCommittedResource); Failed(fault))
        return fault;
    if (const HResult valid = ValidateResourceDesc(desc); Failed(valid))
        return valid;
    if (heapType != HeapType::kDefault && desc.dimension != ResourceDimension::kBuffer)
        return kInvalidArg;
    auto* created = new (std::nothrow) Resource(this, desc, heapType, initialState, nullptr, 0);
    if (created != nullptr && created->Bytes() == nullptr) {
        created->Release();
        return kOutOfMemory;
    }
    return Hand(created, resource);
}

HResult Device::CreateHeap(const HeapDesc& desc, Heap** heap)
{
    if (heap == nullptr)
        return kInvalidArg;
    *heap = nullptr;
    if (const HResult fault = m_faults.Check(CreateCall::kHeap); Failed(fault))
        return fault;
    if (desc.sizeInBytes == 0)
        return kInvalidArg;
    auto* created = new (std::nothrow) Heap(this, desc);
    if (created != nullptr && created->Bytes() == nullptr) {
        created->Release();
        return kOutOfMemory;
    }
    return Hand(created, heap);
}

uint64_t Device::GetResourceAllocationSize(const ResourceDesc& desc) const
{
    const uint64_t size = PackedResourceSize(desc);
    return (size + kPlacementAlignment - 1) / kPlacementAlignment * kPlacementAlignment;
}

HResult Device::CreatePlacedResource(Heap* heap, uint64_t heapOffset, const ResourceDesc& desc, uint32_t initialState,
                                     const ClearValue*, Resource** resource)
{
    if (resource == nullptr || heap == nullptr)
        return kInvalidArg;
    *resource = nullptr;
    if (const HResult fault = m_faults.Check(CreateCall::kPlacedResource); Failed(fault))
        return fault;
    if (const HResult valid = ValidateResourceDesc(desc); Failed(valid))
        return valid;
    if (heapOffset % kPlacementAlignment != 0 || heapOffset + PackedResourceSize(desc) > heap->GetDesc().sizeInBytes) {
        m_validator.Report("placed resource outside its heap or misaligned");
        return kInvalidArg;
    }
    return Hand(new (std::nothrow) Resource(this, desc, heap->GetDesc().type, initialState, heap, heapOffset), resource);
}

HResult Device::CreateReservedResource(const ResourceDesc& desc, uint32_t initialState, const ClearValue*,
                                      Resource** resource)
{
    if (resource == nullptr)
        return kInvalidArg;
    *resource = nullptr;
    if (const HResult fault = m_faults.Check(CreateCall::kReservedResource); Failed(fault))
        return fault;
    if (const HResult valid = ValidateResourceDesc(desc); Failed(valid))
        return valid;
    ResourceTiling tiling;
    if (!ComputeResourceTiling(desc, &tiling)) {
        m_validator.Report("reserved resource of a layout or format that cannot be tiled");
        return kInvalidArg;
    }
    auto* created = new (std::nothrow) Resource(this, desc, HeapType::kDefault, initialState, nullptr, 0);
    if (created != nullptr && created->Bytes() == nullptr) {
        created->Release();
        return kOutOfMemory;
    }
    if (created != nullptr)
        created->MakeReserved(std::move(tiling));
    return Hand(created, resource);
}

void Device::GetResourceTiling(Resource* resource, uint32_t* totalTiles, PackedMipInfo* packedMips, TileShape* shape,
                               uint32_t* subresourceTilingCount, uint32_t firstSubresource,
                               SubresourceTiling* subresourceTilings) const
{
    if (resource == nullptr || !resource->IsReserved()) {
        if (subresourceTilingCount != nullptr)
            *subresourceTilingCount = 0;
        return;
    }
    const ResourceTiling& tiling = resource->Tiling();
    if (totalTiles != nullptr)
        *totalTiles = tiling.totalTiles;
    if (packedMips != nullptr)
        *packedMips = tiling.packed;
    if (shape != nullptr)
        *shape = tiling.shape;
    if (subresourceTilingCount == nullptr)
        return;
    const uint32_t available = firstSubresource < tiling.subresources.size()
                                   ? static_cast<uint32_t>(tiling.subresources.size()) - firstSubresource
                                   : 0;
    *subresourceTilingCount = std::min(*subresourceTilingCount, available);
    for (uint32_t i = 0; i < *subresourceTilingCount && subresourceTilings != nullptr; ++i)
        subresourceTilings[i] = tiling.subresources[firstSubresource + i];
}

HResult Device::CreateCommandQueue(const CommandQueueDesc& desc, CommandQueue** queue)
{
    if (queue == nullptr)
        return kInvalidArg;
    *queue = nullptr;
    if (const HResult fault = m_faults.Check(CreateCall::kCommandQueue); Failed(fault))
        return fault;
    if (desc.type == CommandListType::kBundle)
        return kInvalidArg;
    return Hand(new (std::nothrow) CommandQueue(this, desc), queue);
}

HResult Device::CreateCommandAllocator(CommandListType type, CommandAllocator** allocator)
{
    if (allocator == nullptr)
        return kInvalidArg;
    *allocator = nullptr;
    if (const HResult fault = m_faults.Check(CreateCall::kCommandAllocator); Failed(fault))
        return fault;
    return Hand(new (std::nothrow) CommandAllocator(this, type), allocator);
}

HResult Device::CreateCommandList(uint32_t, CommandListType type, CommandAllocator* allocator, void*, CommandList** list)
{
    if (list == nullptr || allocator == nullptr)
        return kInvalidArg;
    *list = nullptr;
    if (const HResult fault = m_faults.Check(CreateCall::kCommandList); Failed(fault))
        return fault;
    if (allocator->GetType() != type)
        return kInvalidArg;
    return Hand(new (std::nothrow) CommandList(this, type, allocator), list);
}

HResult Device::CreateFence(uint64_t initialValue, uint32_t, Fence** fence)
{
    if (fence == nullptr)
        return kInvalidArg;
    *fence = nullptr;
    if (const HResult fault = m_faults.Check(CreateCall::kFence); Failed(fault))
        return fault;
    return Hand(new (std::nothrow) Fence(this, initialValue), fence);
}

HResult Device::CreateDescriptorHeap(const DescriptorHeapDesc& desc, DescriptorHeap** heap)
{
    if (heap == nullptr)
        return kInvalidArg;
    *heap = nullptr;
    if (const HResult fault = m_faults.Check(CreateCall::kDescriptorHeap); Failed(fault))
        return fault;
    const bool visible = (desc.flags & kDescriptorHeapFlagShaderVisible) != 0;
    if (desc.numDescriptors == 0 ||
        (visible && (desc.type == DescriptorHeapType::kRtv || desc.type == DescriptorHeapType::kDsv)))
        return kInvalidArg;
    return Hand(new (std::nothrow) DescriptorHeap(this, desc), heap);
}

HResult Device::CreateQueryHeap(const QueryHeapDesc& desc, QueryHeap** heap)
{
    if (heap == nullptr)
        return kInvalidArg;
    *heap = nullptr;
    if (const HResult fault = m_faults.Check(CreateCall::kQueryHeap); Failed(fault))
        return fault;
    if (desc.count == 0)
        return kInvalidArg;
    return Hand(new (std::nothrow) QueryHeap(this, desc), heap);
}

HResult Device::CreateCommandSignature(const CommandSignatureDesc& desc, RootSignature* rootSignature,
                                      CommandSignature** signature)
{
    if (signature == nullptr)
        return kInvalidArg;
    *signature = nullptr;
    if (const HResult fault = m_faults.Check(CreateCall::kCommandSignature); Failed(fault))
        return fault;
    const uint32_t minimum = desc.argument == IndirectArgumentType::kDispatch      ? 12u
                             : desc.argument == IndirectArgumentType::kDrawIndexed ? 20u
                                                                                   : 16u;
    if (rootSignature != nullptr || desc.byteStride < minimum || desc.byteStride % 4 != 0 ||
        static_cast<uint32_t>(desc.argument) > 2) {
        m_validator.Report("CreateCommandSignature: a stride below its argument's size, or root arguments");
        return kInvalidArg;
    }
    return Hand(new (std::nothrow) CommandSignature(this, desc), signature);
}

uint32_t Device::GetDescriptorHandleIncrementSize(DescriptorHeapType) const
{
    return sizeof(DescriptorRecord);
}

namespace {

void WriteView(DescriptorRecord* record, ViewKind kind, Resource* resource, const ViewDesc* desc)
{
    *record = DescriptorRecord();
    record->kind = kind;
    record->resource = resource;
    record->hasDesc = desc != nullptr;
    if (desc != nullptr)
        record->view = *desc;
}

constexpr uint32_t kViewDimensionBuffer = 1;
constexpr uint32_t kBufferViewFlagRaw = 0x1;

// A raw buffer view reads 32-bit words whatever they hold: only the typeless format says so.
bool IsBadRawView(const ViewDesc* desc)
{
    return desc != nullptr && desc->viewDimension == kViewDimensionBuffer && (desc->flags & kBufferViewFlagRaw) != 0 &&
           desc->format != kFormatR32Typeless;
}

}  // namespace

void Device::CreateShaderResourceView(Resource* resource, const ViewDesc* desc, CpuDescriptorHandle destination)
{
    if (IsBadRawView(desc))
        m_validator.Report("raw shader-resource view in format " + std::to_string(desc->format) +
                           " (a raw view must be R32_TYPELESS)");
    WriteView(RecordAt(destination), ViewKind::kShaderResource, resource, desc);
}

void Device::CreateUnorderedAccessView(Resource* resource, Resource* counter, const ViewDesc* desc,
                                       CpuDescriptorHandle destination)
{
    if (IsBadRawView(desc))
        m_validator.Report("raw unordered-access view in format " + std::to_string(desc->format) +
                           " (a raw view must be R32_TYPELESS)");
    WriteView(RecordAt(destination), ViewKind::kUnorderedAccess, resource, desc);
    RecordAt(destination)->counter = counter;
}

void Device::CreateRenderTargetView(Resource* resource, const ViewDesc* desc, CpuDescriptorHandle destination)
{
    WriteView(RecordAt(destination), ViewKind::kRenderTarget, resource, desc);
}

void Device::CreateDepthStencilView(Resource* resource, const ViewDesc* desc, CpuDescriptorHandle destination)
{
    WriteView(RecordAt(destination), ViewKind::kDepthStencil, resource, desc);
}

void Device::CreateConstantBufferView(uint64_t gpuAddress, uint32_t size, CpuDescriptorHandle destination)
{
    DescriptorRecord* record = RecordAt(destination);
    *record = DescriptorRecord();
    record->kind = ViewKind::kConstantBuffer;
    record->gpuAddress = gpuAddress;
    record->size = size;
}

void Device::CreateSampler(const SamplerDesc& desc, CpuDescriptorHandle destination)
{
    DescriptorRecord* record = RecordAt(destination);
    *record = DescriptorRecord();
    record->kind = ViewKind::kSampler;
    record->sampler = desc;
}

void Device::CopyDescriptorsSimple(uint32_t count, CpuDescriptorHandle destination, CpuDescriptorHandle source,
                                   DescriptorHeapType)
{
    for (uint32_t i = 0; i < count; ++i)
        RecordAt(destination)[i] = RecordAt(source)[i];
}

void Device::GetCopyableFootprints(const ResourceDesc& desc, uint32_t first, uint32_t count, uint64_t baseOffset,
                                   PlacedSubresourceFootprint* layouts, uint32_t* numRows, uint64_t* rowSizes,
                                   uint64_t* totalBytes) const
{
    std::vector<SubresourceLayout> computed(count);
    const uint64_t span = LayOutSubresources(desc, first, count, baseOffset, kTextureDataPitchAlignment,
                                             kTextureDataPlacementAlignment, computed.data());
    uint64_t total = 0;
    for (uint32_t i = 0; i < count && span != 0; ++i) {
        const SubresourceLayout& layout = computed[i];
        if (layouts != nullptr)
            layouts[i] = {layout.offset, {desc.format, layout.width, layout.height, layout.depth, layout.rowPitch}};
        if (numRows != nullptr)
            numRows[i] = layout.rows;
        if (rowSizes != nullptr)
            rowSizes[i] = layout.rowBytes;
        // The last row of the last slice needs only its data, not the whole pitch.
        total = layout.offset + uint64_t{layout.rowPitch} * (uint64_t{layout.rows} * layout.depth - 1) + layout.rowBytes -
                baseOffset;
    }
    if (totalBytes != nullptr)
        *totalBytes = span == 0 ? ~0ull : total;
}

}  // namespace host::gpu
