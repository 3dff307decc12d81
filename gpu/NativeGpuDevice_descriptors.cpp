#include "gpu/NativeGpuDevice.h"
#include "gpu/heap/CpuDescriptorPool.h"
#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/Device.h"

namespace {
constexpr uint32_t kUavDimensionBuffer = 1;
// The raw companion must be typeless: R32_TYPELESS, not the typed R32_UINT.
constexpr uint32_t kRawViewFormat = 39;
constexpr uint32_t kBufferUavFlagRaw = 0x1;
constexpr uint32_t kHeapSelectorShift = 28;
constexpr int32_t kSlotMask = 0x0FFFFFFF;
constexpr uint32_t kSelectorRenderTarget = 2;
constexpr uint32_t kSelectorDepthStencil = 3;

host::gpu::DescriptorHeapType HeapOfSelector(uint32_t selector)
{
    switch (selector) {
    case kSelectorRenderTarget: return host::gpu::DescriptorHeapType::kRtv;
    case kSelectorDepthStencil: return host::gpu::DescriptorHeapType::kDsv;
    default: return host::gpu::DescriptorHeapType::kCbvSrvUav;
    }
}
}  // namespace

int32_t NativeGpuDevice::CreateRenderTargetDescriptor(host::gpu::Resource* resource, const host::gpu::ViewDesc& desc)
{
    CpuDescriptorPool* pool = GetDescriptorPool(host::gpu::DescriptorHeapType::kRtv);
    if (pool == nullptr || m_native == nullptr)
        return -1;
    const int32_t slot = pool->Allocate(1);
    if (slot < 0)
        return -1;
    m_native->CreateRenderTargetView(resource, &desc, pool->GetCpuHandle(slot));
    return slot | static_cast<int32_t>(kSelectorRenderTarget << kHeapSelectorShift);
}

int32_t NativeGpuDevice::CreateDepthStencilDescriptor(host::gpu::Resource* resource, const host::gpu::ViewDesc& desc)
{
    CpuDescriptorPool* pool = GetDescriptorPool(host::gpu::DescriptorHeapType::kDsv);
    if (pool == nullptr || m_native == nullptr)
        return -1;
    const int32_t slot = pool->Allocate(1);
    if (slot < 0)
        return -1;
    m_native->CreateDepthStencilView(resource, &desc, pool->GetCpuHandle(slot));
    return slot | static_cast<int32_t>(kSelectorDepthStencil << kHeapSelectorShift);
}

int32_t NativeGpuDevice::CreateShaderResourceDescriptor(host::gpu::Resource* resource, const host::gpu::ViewDesc& desc)
{
    CpuDescriptorPool* pool = GetDescriptorPool(host::gpu::DescriptorHeapType::kCbvSrvUav);
    if (pool == nullptr || m_native == nullptr)
        return -1;
    const int32_t slot = pool->Allocate(1);
    if (slot < 0)
        return -1;
    m_native->CreateShaderResourceView(resource, &desc, pool->GetCpuHandle(slot));
    return slot;
}

host::gpu::CpuDescriptorHandle NativeGpuDevice::GetCpuDescriptorHandle(int32_t index) const
{
    if (index < 0)
        return {};
    CpuDescriptorPool* pool = GetDescriptorPool(HeapOfSelector(static_cast<uint32_t>(index) >> kHeapSelectorShift));
    return pool != nullptr ? pool->GetCpuHandle(index & kSlotMask) : host::gpu::CpuDescriptorHandle{};
}

void NativeGpuDevice::FreeDescriptor(int32_t index)
{
    if (index < 0)
        return;
    if (CpuDescriptorPool* pool = GetDescriptorPool(HeapOfSelector(static_cast<uint32_t>(index) >> kHeapSelectorShift)))
        pool->Free(index & kSlotMask);
}

int32_t NativeGpuDevice::CreateUnorderedAccessDescriptor(host::gpu::Resource* resource, const host::gpu::ViewDesc& desc)
{
    CpuDescriptorPool* pool = GetDescriptorPool(host::gpu::DescriptorHeapType::kCbvSrvUav);
    if (pool == nullptr || m_native == nullptr)
        return -1;
    const bool structured = desc.viewDimension == kUavDimensionBuffer && desc.structureByteStride != 0;
    const int32_t index = pool->Allocate(structured ? 2 : 1);
    if (index < 0)
        return -1;
    host::gpu::CpuDescriptorHandle handle = pool->GetCpuHandle(index);
    m_native->CreateUnorderedAccessView(resource, nullptr, &desc, handle);
    if (structured) {
        host::gpu::ViewDesc raw;
        raw.format = kRawViewFormat;
        raw.viewDimension = kUavDimensionBuffer;
        raw.firstElementOrMip = desc.structureByteStride * desc.firstElementOrMip / 4;
        raw.countOrMipLevels = static_cast<uint32_t>(uint64_t{desc.structureByteStride} * desc.countOrMipLevels / 4);
        raw.flags = kBufferUavFlagRaw;
        handle.ptr += pool->IncrementSize();
        m_native->CreateUnorderedAccessView(resource, nullptr, &raw, handle);
    }
    return index;
}
