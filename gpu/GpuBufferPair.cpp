#include "gpu/GpuBufferPair.h"

#include "host/gpu/Allocator.h"
#include "host/gpu/Resource.h"

namespace {
host::gpu::HResult CreatePairBuffer(host::gpu::Allocator& allocator, host::gpu::HeapType heap, uint32_t state,
                                    uint64_t bytes, host::gpu::Allocation** allocation,
                                    host::gpu::Resource** resource)
{
    host::gpu::AllocationDesc allocationDesc;
    allocationDesc.heapType = heap;
    host::gpu::ResourceDesc desc;
    desc.dimension = host::gpu::ResourceDimension::kBuffer;
    desc.alignment = 65536;
    desc.width = bytes;
    desc.layout = host::gpu::TextureLayout::kRowMajor;
    return allocator.CreateResource(allocationDesc, desc, state, nullptr, allocation, resource);
}
}  // namespace

host::gpu::HResult GpuBufferPair::Create(host::gpu::Allocator& allocator, uint64_t bytes)
{
    Release();
    host::gpu::HResult result = CreatePairBuffer(allocator, host::gpu::HeapType::kUpload, host::gpu::kStateGenericRead,
                                                 bytes, &m_uploadAllocation, &m_upload);
    if (!host::gpu::Failed(result))
        result = CreatePairBuffer(allocator, host::gpu::HeapType::kDefault, host::gpu::kStateCommon, bytes,
                                  &m_defaultAllocation, &m_default);
    if (!host::gpu::Failed(result) && !m_tracker.Initialize(m_default, 1, false))
        result = host::gpu::kOutOfMemory;
    if (host::gpu::Failed(result)) {
        Release();
        return result;
    }
    m_size = bytes;
    return host::gpu::kOk;
}

void GpuBufferPair::Release()
{
    m_tracker.Release();
    for (host::gpu::Resource** resource : {&m_upload, &m_default}) {
        if (*resource != nullptr)
            (*resource)->Release();
        *resource = nullptr;
    }
    for (host::gpu::Allocation** allocation : {&m_uploadAllocation, &m_defaultAllocation}) {
        if (*allocation != nullptr)
            (*allocation)->Release();
        *allocation = nullptr;
    }
    m_size = 0;
}
