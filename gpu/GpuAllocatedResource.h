#pragma once
// AllocateGpuResource: a buffer's or texture's native resource made through the device's memory
// allocator (placed in a block of its own, or committed when `dedicated`), with the owner as the
// allocation's private data. The allocation keeps one reference to the resource and `*resource`
// gets another; a failure is reported to the device's error report and leaves both null.
#include "host/gpu/GpuTypes.h"

namespace host::gpu {
class Allocation;
class Resource;
}  // namespace host::gpu

bool AllocateGpuResource(host::gpu::HeapType heap, const host::gpu::ResourceDesc& desc, uint32_t initialState,
                         const host::gpu::ClearValue* clear, bool dedicated, void* owner,
                         host::gpu::Allocation** allocation, host::gpu::Resource** resource);

// Releases the resource reference and then the allocation (either may be null); both become null.
void ReleaseGpuAllocation(host::gpu::Allocation*& allocation, host::gpu::Resource*& resource);
