#include "gpu/GpuResourceCreation.h"

#include "gpu/GpuBufferImpl.h"
#include "gpu/GpuDevice.h"

#include <new>

namespace {

GpuResource* CreateBuffer(uint32_t size, uint32_t flags, uint32_t usage)
{
    GpuDevice* device = GpuDevice::Get();
    GpuResource* resource = NewGpuObject<GpuResource>(GpuObjectKind::kBuffer, static_cast<uint8_t>(usage));
    if (resource == nullptr)
        return nullptr;
    GpuBufferDesc desc;
    desc.size = size;
    desc.memoryKind = static_cast<uint8_t>(flags);
    desc.bindFlags = static_cast<uint8_t>(flags >> 8);
    auto* implementation = new (std::nothrow) GpuBufferImpl(resource, desc);
    resource->AttachImplementation(implementation);
    if (implementation == nullptr || device == nullptr || !implementation->Create(device->GetNativeDevice())) {
        // Never listed: released at once, with whatever was made.
        resource->ReleaseContents();
        resource->Release();
        return nullptr;
    }
    GpuObject::AddToLiveList(resource);
    implementation->ScheduleFrameWork();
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
