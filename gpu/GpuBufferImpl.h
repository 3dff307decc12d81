#pragma once
// GpuBufferImpl: the native side of a buffer handle: a copy of its description and its GPU
// buffer on the native device. This is the least of it: one default-heap buffer, created with
// the handle and released with it; mapping and the per-memory-kind behaviour come with the
// native buffers.
#include "gpu/format/GpuResourceDesc.h"
#include "gpu/object/GpuResourceImpl.h"

namespace host::gpu {
class Device;
class Resource;
}

class GpuBufferImpl : public GpuResourceImpl {
public:
    GpuBufferImpl(GpuResource* owner, const GpuBufferDesc& desc) : GpuResourceImpl(owner), m_desc(desc) {}

    // Creates the GPU buffer and charges its size to the owner; false on failure.
    bool Create(host::gpu::Device* device);
    void ReleaseContents() override;

    const GpuBufferDesc& Desc() const { return m_desc; }
    host::gpu::Resource* NativeResource() const { return m_resource; }

private:
    GpuBufferDesc m_desc;
    host::gpu::Resource* m_resource = nullptr;
};
