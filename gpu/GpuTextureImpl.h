#pragma once
// GpuTextureImpl: the native side of a 2D texture handle: a copy of its description and its
// texture on the native device. This is the least of it: one committed default-heap texture,
// created with the handle and released with it; uploads and the other texture kinds come with
// the GPU layer's texture work.
#include "gpu/format/GpuResourceDesc.h"
#include "gpu/object/GpuResourceImpl.h"

namespace host::gpu {
class Device;
class Resource;
}

class GpuTextureImpl : public GpuResourceImpl {
public:
    GpuTextureImpl(GpuResource* owner, const GpuTexture2DDesc& desc) : GpuResourceImpl(owner), m_desc(desc) {}

    // Creates the texture and charges its size to the owner; false for a refused description or
    // a failed native creation.
    bool Create(host::gpu::Device* device);
    void ReleaseContents() override;

    const GpuTexture2DDesc& Desc() const { return m_desc; }
    host::gpu::Resource* NativeResource() const { return m_resource; }

private:
    GpuTexture2DDesc m_desc;
    host::gpu::Resource* m_resource = nullptr;
};
