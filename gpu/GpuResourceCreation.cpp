#include "gpu/GpuResourceCreation.h"

namespace {

GpuResource* CreateBuffer(uint32_t size, uint32_t usage)
{
    GpuResource* resource = NewGpuObject<GpuResource>(GpuObjectKind::kBuffer, static_cast<uint8_t>(usage));
    if (resource == nullptr)
        return nullptr;
    resource->Account(size);
    GpuObject::AddToLiveList(resource);
    return resource;
}

}  // namespace

GpuResource* CreateGpuVertexBuffer(uint32_t size, uint32_t)
{
    return CreateBuffer(size, 0);
}

GpuResource* CreateGpuConstantBuffer(uint32_t size, uint32_t, uint32_t usage)
{
    return CreateBuffer(size, usage);
}
