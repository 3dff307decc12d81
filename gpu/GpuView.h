#pragma once
// GpuView: a render-target, depth-stencil, shader-resource or unordered-access view of a buffer
// or texture. It validates its description against the resource, holds the resource (one
// reference), and owns one CPU descriptor per frame parity (the same descriptor when both
// parities use the same native resource). It lists the resource-state transitions binding it
// needs, and re-creates its shader-resource descriptors when a streamed texture's first
// sampleable mip changes. Made by the Create*View entry points (GpuTextureCreation.h); released
// like every GPU object. Creation from any thread; the mip clamp is changed atomically.
#include <atomic>
#include <cstdint>
#include <vector>

#include "gpu/format/GpuFormat.h"
#include "gpu/object/GpuObject.h"
#include "host/gpu/GpuTypes.h"

class BarrierBatch;
class GpuResource;
class ResourceStateTracker;
namespace host::gpu {
class Resource;
struct ViewDesc;
}

enum class GpuViewKind : uint8_t { kShaderResource, kRenderTarget, kUnorderedAccess, kDepthStencil };

// What a view shows of its resource. Dimensions follow each view type's own numbering:
// - render target: 1 buffer, 2 1D, 3 1D array, 4 2D, 5 2D array, 6 2D MS, 7 2D MS array, 8 3D;
// - depth stencil: 1 1D, 2 1D array, 3 2D, 4 2D array, 5 2D MS, 6 2D MS array;
// - shader resource: 1 buffer, 2 1D, 3 1D array, 4 2D, 5 2D array, 6 2D MS, 7 2D MS array, 8 3D,
//   9 cube, 10 cube array;
// - unordered access: 1 buffer, 2 1D, 3 1D array, 4 2D, 5 2D array, 6 3D.
// Dimension 0 views all of the resource in its own dimension. Buffers keep their first element
// and element count in the four values (low word first); textures up to four 16-bit values in
// the order of the native view structure of the dimension (first mip or mip slice, then mip
// count, first slice, slice count ... as that structure lists them).
struct GpuViewDesc {
    GpuFormat format = 0;  // 0: a structured buffer's typeless view
    uint8_t dimension = 0;
    uint8_t raw = 0;  // buffers: read as raw 32-bit words
    uint16_t values[4] = {};

    static GpuViewDesc Buffer(GpuFormat format, uint32_t firstElement, uint32_t elementCount, uint8_t raw = 0);
    static GpuViewDesc Texture(GpuFormat format, uint8_t dimension, uint16_t a = 0, uint16_t b = 0, uint16_t c = 0,
                               uint16_t d = 0);
    uint32_t FirstElement() const { return values[0] | uint32_t{values[1]} << 16; }
    uint32_t ElementCount() const { return values[2] | uint32_t{values[3]} << 16; }
};

// One state a binding needs: a subresource index (mip + slice x mips, plus the subresource count
// for the stencil plane) or all of them.
struct GpuViewTransition {
    static constexpr uint32_t kAll = 0xFFFFFFFFu;
    uint32_t subresource = kAll;
    uint32_t state = 0;
    bool operator==(const GpuViewTransition&) const = default;
};

class GpuView : public GpuObject {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    GpuView(GpuViewKind kind, GpuResource* resource, const GpuViewDesc& desc, uint8_t usage = 0);

    // Validates the description against the resource and creates the descriptors; false refuses
    // the view (its creator releases it).
    bool Initialize();
    // A read-only depth view of `source`'s resource and description: depth-only formats become
    // read-only in full, a depth-and-stencil format keeps its stencil writable unless asked;
    // other formats are refused.
    bool InitializeReadOnly(GpuView* source, bool readOnlyStencil);

    GpuViewKind ViewKind() const { return m_viewKind; }
    GpuResource* Resource() const { return m_resource; }
    GpuResource* Texture() const { return m_resource; }
    GpuFormat Format() const { return m_desc.format; }
    const GpuViewDesc& Desc() const { return m_desc; }
    // The view covers every subresource of its resource.
    bool IsWhole() const { return m_whole != 0; }
    bool IsReadOnlyDepth() const { return m_readOnlyDepth != 0; }
    bool IsReadOnlyStencil() const { return m_readOnlyStencil != 0; }
    // The descriptor index of a frame parity (heap in bits 28-31; -1 while none is held).
    int32_t DescriptorIndex(uint32_t parity = 0) const { return m_indices[parity & 1]; }
    // The CPU handle of that descriptor (zero while none is held).
    host::gpu::CpuDescriptorHandle CpuHandle(uint32_t parity = 0) const;

    // Writes the views of the resource's current native resources into the held descriptors:
    // views outlive a re-made resource (the window's scene target after a resize). False without
    // descriptors or native resources.
    bool WriteDescriptor();
    void ReleaseDescriptors();
    // The first mip a shader-resource view may sample (streamed textures); a change rewrites the
    // descriptors.
    void SetShaderResourceMipClamp(uint8_t mip);
    uint8_t MipClamp() const { return m_mipClamp.load(std::memory_order_acquire); }

    // The states binding this view needs, per subresource or for all.
    void ListTransitions(std::vector<GpuViewTransition>& out) const;
    // Asks the resource's tracker for those states in `batch`; nothing without a tracker. A
    // non-zero `readState` replaces a shader-resource view's state (the stage that reads it:
    // a read leaving COMMON is promoted to exactly what the stage uses).
    void TransitionFor(BarrierBatch& batch, ResourceStateTracker* tracker, uint32_t readState = 0) const;
    // The native view description of the current mip clamp.
    bool BuildNativeDesc(host::gpu::ViewDesc* out) const;

    void ReleaseContents() override;

private:
    bool Validate();
    // The resource's view of parity `parity`; null without one.
    host::gpu::Resource* NativeOf(uint32_t parity) const;
    int32_t CreateDescriptor(host::gpu::Resource* resource, const host::gpu::ViewDesc& desc) const;
    void RewriteDescriptor(int32_t index, host::gpu::Resource* resource, const host::gpu::ViewDesc& desc) const;
    // The resource's mips, slices and subresources (1, 1, 1 for buffers).
    void ResourceShape(uint32_t* mips, uint32_t* slices, uint32_t* subresources) const;
    // Looks up the CPU handles of the held descriptor indices.
    void CacheHandles();

    GpuViewKind m_viewKind;
    GpuResource* m_resource;  // one reference
    GpuViewDesc m_desc;
    uint8_t m_bindFlags = 0;
    uint8_t m_memoryKind = 0;
    uint8_t m_whole = 0;
    uint8_t m_fullyReadOnly = 0;
    uint8_t m_readOnlyDepth = 0;
    uint8_t m_readOnlyStencil = 0;
    GpuView* m_source = nullptr;  // of a read-only depth view, one reference
    int32_t m_indices[2] = {-1, -1};
    // The descriptors' CPU handles, looked up once: the bindless update reads them every frame.
    host::gpu::CpuDescriptorHandle m_handles[2];
    std::atomic<uint8_t> m_mipClamp{0};
};
