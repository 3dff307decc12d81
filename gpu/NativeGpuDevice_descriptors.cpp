#include "gpu/NativeGpuDevice.h"
#include "gpu/heap/CpuDescriptorPool.h"
#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/Device.h"

namespace {
constexpr uint32_t kUavDimensionBuffer = 1;
// The raw companion must be typeless: R32_TYPELESS, not the typed R32_UINT.
constexpr uint32_t kRawViewFormat = 39;
constexpr uint32_t kBufferUavFlagRaw = 0x1;
}  // namespace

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
