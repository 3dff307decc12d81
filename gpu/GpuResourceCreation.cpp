#include "gpu/GpuResourceCreation.h"

#include "gpu/GpuBufferImpl.h"
#include "gpu/GpuNativeResource.h"

namespace {

GpuResource* CreateBuffer(const GpuBufferDesc& desc, uint8_t usage)
{
    GpuResource* resource = MakeNativeGpuResource<GpuBufferImpl>(GpuObjectKind::kBuffer, usage, desc);
    if (resource != nullptr)
        resource->Implementation()->ScheduleFrameWork();
    return resource;
}

}  // namespace

GpuResource* CreateGpuVertexBuffer(const GpuBufferDesc& desc, uint8_t usage)
{
    return CreateBuffer(desc, usage);
}

GpuResource* CreateGpuConstantBuffer(const GpuBufferDesc& desc, uint8_t usage)
{
    return CreateBuffer(desc, usage);
}

GpuResource* CreateGpuStructuredBuffer(const GpuBufferDesc& desc, uint8_t usage)
{
    return CreateBuffer(desc, usage);
}
