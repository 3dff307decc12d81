#include "gpu/GpuResourceCreation.h"

#include "gpu/GpuBufferImpl.h"
#include "gpu/GpuNativeResource.h"

namespace {

GpuResource* CreateBuffer(uint32_t size, uint32_t flags, uint32_t usage)
{
    GpuBufferDesc desc;
    desc.size = size;
    desc.memoryKind = static_cast<uint8_t>(flags);
    desc.bindFlags = static_cast<uint8_t>(flags >> 8);
    GpuResource* resource = MakeNativeGpuResource<GpuBufferImpl>(GpuObjectKind::kBuffer, static_cast<uint8_t>(usage), desc);
    if (resource != nullptr)
        resource->Implementation()->ScheduleFrameWork();
    return resource;
}

}  // namespace

GpuResource* CreateGpuVertexBuffer(uint32_t size, uint32_t flags)
{
    return CreateBuffer(size, flags, 0);
}

GpuResource* CreateGpuConstantBuffer(uint32_t size, uint32_t flags, uint32_t usage)
{
    return CreateBuffer(size, flags, usage);
}
