#pragma once
// MakeNativeGpuResource: the common road of the create entry points: a handle with one
// reference, its implementation (an Impl made from the description) and the native resource on
// the device. A failure at any step releases what was made and answers null; the handle is
// listed only once everything exists.
#include <new>

#include "gpu/GpuDevice.h"
#include "gpu/object/GpuResource.h"

template <class Impl, class Desc>
GpuResource* MakeNativeGpuResource(GpuObjectKind kind, uint8_t usage, const Desc& desc)
{
    GpuDevice* device = GpuDevice::Get();
    GpuResource* resource = NewGpuObject<GpuResource>(kind, usage);
    if (resource == nullptr)
        return nullptr;
    auto* implementation = new (std::nothrow) Impl(resource, desc);
    resource->AttachImplementation(implementation);
    if (implementation == nullptr || device == nullptr || !implementation->Create(device->GetNativeDevice())) {
        // Never listed: released at once, with whatever was made.
        resource->ReleaseContents();
        resource->Release();
        return nullptr;
    }
    GpuObject::AddToLiveList(resource);
    return resource;
}
