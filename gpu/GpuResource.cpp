#include "gpu/GpuResource.h"

#include <new>

TORVALE_DEFINE_RUNTIME_TYPE(GpuResource, RefCountedObject);

GpuResource* CreateGpuVertexBuffer(uint32_t size, uint32_t)
{
    return new (std::nothrow) GpuResource(size);
}

GpuResource* CreateGpuConstantBuffer(uint32_t size, uint32_t, uint32_t)
{
    return new (std::nothrow) GpuResource(size);
}
