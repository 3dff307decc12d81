#pragma once
// GpuView: a shader-resource, render-target or unordered-access view of a texture: one
// descriptor of the device's CPU descriptor pool of its kind, written by the native device. The
// view holds a reference to its texture; its release gives the descriptor back and drops that
// reference (deferred like every GPU object). Made by the Create*View calls of
// GpuTextureCreation.h.
#include <cstdint>

#include "gpu/format/GpuFormat.h"
#include "gpu/object/GpuObject.h"
#include "host/gpu/GpuTypes.h"

class CpuDescriptorPool;
class GpuResource;

enum class GpuViewKind : uint8_t { kShaderResource, kRenderTarget, kUnorderedAccess };

class GpuView : public GpuObject {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    GpuView(GpuViewKind kind, GpuResource* texture, GpuFormat format);

    GpuViewKind ViewKind() const { return m_viewKind; }
    GpuResource* Texture() const { return m_texture; }
    GpuFormat Format() const { return m_format; }
    // The descriptor's index in its pool (-1 while none is held).
    int32_t DescriptorIndex() const { return m_index; }
    // The CPU handle of that descriptor (zero while none is held).
    host::gpu::CpuDescriptorHandle CpuHandle() const;

    // Takes descriptor `index` of `pool` (given back on release).
    void HoldDescriptor(CpuDescriptorPool* pool, int32_t index);
    // Writes the view of the texture's current native resource into the held descriptor: views
    // outlive a re-made resource (the window's scene target after a resize). False without a
    // descriptor or a native resource.
    bool WriteDescriptor();
    void ReleaseContents() override;

private:
    GpuViewKind m_viewKind;
    GpuResource* m_texture;  // one reference
    GpuFormat m_format;
    CpuDescriptorPool* m_pool = nullptr;
    int32_t m_index = -1;
};
