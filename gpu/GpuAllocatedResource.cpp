#include "gpu/GpuAllocatedResource.h"

#include "gpu/GpuDevice.h"
#include "host/gpu/Allocator.h"
#include "host/gpu/Resource.h"

bool AllocateGpuResource(host::gpu::HeapType heap, const host::gpu::ResourceDesc& desc, uint32_t initialState,
                         const host::gpu::ClearValue* clear, bool dedicated, void* owner,
                         host::gpu::Allocation** allocation, host::gpu::Resource** resource)
{
    *allocation = nullptr;
    *resource = nullptr;
    GpuDevice* device = GpuDevice::Get();
    host::gpu::Allocator* allocator = device != nullptr ? device->GetMemoryAllocator() : nullptr;
    if (allocator == nullptr)
        return false;
    host::gpu::AllocationDesc allocationDesc;
    allocationDesc.flags =
        host::gpu::kAllocationFlagStrategyMinMemory | (dedicated ? host::gpu::kAllocationFlagCommitted : 0u);
    allocationDesc.heapType = heap;
    allocationDesc.privateData = owner;
    const host::gpu::HResult hr = allocator->CreateResource(allocationDesc, desc, initialState, clear, allocation, resource);
    if (host::gpu::Failed(hr)) {
        device->ReportDeviceError(hr);
        *allocation = nullptr;
        *resource = nullptr;
        return false;
    }
    return true;
}

void ReleaseGpuAllocation(host::gpu::Allocation*& allocation, host::gpu::Resource*& resource)
{
    if (resource != nullptr)
        resource->Release();
    resource = nullptr;
    if (allocation != nullptr)
        allocation->Release();
    allocation = nullptr;
}
