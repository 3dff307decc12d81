// The rules of views: which resources a view type accepts, what a description covers, the
// native view descriptions and the state transitions a binding needs.
#include "gpu/GpuBufferImpl.h"
#include "gpu/GpuTextureImpl.h"
#include "gpu/GpuView.h"
#include "gpu/format/GpuSizeRules.h"
#include "gpu/object/GpuResource.h"
#include "host/gpu/DescriptorHeap.h"
#include "host/gpu/DxgiFormat.h"

#include <algorithm>

namespace gpu_view_rules {

constexpr GpuFormat kRawBufferFormat = 0x40150;  // R32 typeless
constexpr uint32_t kStateRenderTarget = 0x4;
constexpr uint32_t kStateUnorderedAccess = 0x8;
constexpr uint32_t kStateDepthWrite = 0x10;
constexpr uint32_t kStateDepthRead = 0x20;
constexpr uint32_t kStateShaderResource = 0xC0;
constexpr uint32_t kBufferFlagRaw = 0x1;
constexpr uint32_t kDsvFlagReadOnlyDepth = 0x1;
constexpr uint32_t kDsvFlagReadOnlyStencil = 0x2;
constexpr uint32_t kNativeUavTexture3D = 8;

// The shapes a view can take, whatever the view type's own numbering.
enum class Shape : uint8_t { kBuffer, k1D, k1DArray, k2D, k2DArray, k2DMs, k2DMsArray, k3D, kCube, kCubeArray, kNone };

Shape ShapeOf(GpuViewKind kind, uint8_t dimension)
{
    static constexpr Shape kRenderTarget[] = {Shape::kNone,     Shape::kBuffer, Shape::k1D,    Shape::k1DArray, Shape::k2D,
                                              Shape::k2DArray,  Shape::k2DMs,   Shape::k2DMsArray, Shape::k3D};
    static constexpr Shape kDepth[] = {Shape::kNone,     Shape::k1D,   Shape::k1DArray,
                                       Shape::k2D,       Shape::k2DArray, Shape::k2DMs, Shape::k2DMsArray};
    static constexpr Shape kResource[] = {Shape::kNone,  Shape::kBuffer,     Shape::k1D,  Shape::k1DArray,
                                          Shape::k2D,    Shape::k2DArray,    Shape::k2DMs, Shape::k2DMsArray,
                                          Shape::k3D,    Shape::kCube,       Shape::kCubeArray};
    static constexpr Shape kUnordered[] = {Shape::kNone,    Shape::kBuffer,  Shape::k1D,
                                           Shape::k1DArray, Shape::k2D,      Shape::k2DArray, Shape::k3D};
    switch (kind) {
    case GpuViewKind::kRenderTarget: return dimension < std::size(kRenderTarget) ? kRenderTarget[dimension] : Shape::kNone;
    case GpuViewKind::kDepthStencil: return dimension < std::size(kDepth) ? kDepth[dimension] : Shape::kNone;
    case GpuViewKind::kShaderResource: return dimension < std::size(kResource) ? kResource[dimension] : Shape::kNone;
    case GpuViewKind::kUnorderedAccess: return dimension < std::size(kUnordered) ? kUnordered[dimension] : Shape::kNone;
    }
    return Shape::kNone;
}

uint8_t DimensionOf(GpuViewKind kind, Shape shape)
{
    for (uint8_t dimension = 1; dimension <= 10; ++dimension)
        if (ShapeOf(kind, dimension) == shape)
            return dimension;
    return 0;
}

bool IsStencilFamily(uint32_t dxgi)
{
    return dxgi >= host::gpu::kFormatR32G8X24Typeless && dxgi <= host::gpu::kFormatX32TypelessG8X24Uint;
}

bool IsDepthOnly(uint32_t dxgi)
{
    return dxgi == host::gpu::kFormatD16Unorm || dxgi == host::gpu::kFormatD32Float ||
           dxgi == host::gpu::kFormatR16Typeless || dxgi == host::gpu::kFormatR32Typeless;
}

// What a texture view covers: a mip range and a slice range (faces for cubes).
struct Range {
    uint32_t firstMip = 0;
    uint32_t mipCount = 1;
    uint32_t firstSlice = 0;
    uint32_t sliceCount = 1;
    uint32_t plane = 0;
    uint32_t firstDepth = 0;  // 3D views
    uint32_t depthCount = 0;
};

bool HasMipRange(GpuViewKind kind)
{
    return kind == GpuViewKind::kShaderResource;
}

// Reads the description's values in the order of the native view structure of its shape.
Range RangeOf(GpuViewKind kind, Shape shape, const uint16_t* v)
{
    Range range;
    const bool mips = HasMipRange(kind);
    // Mip part: the mip slice, or the first mip and mip count.
    uint32_t next = 0;
    if (shape != Shape::k2DMs && shape != Shape::k2DMsArray) {
        range.firstMip = v[next++];
        if (mips)
            range.mipCount = v[next++];
    }
    switch (shape) {
    case Shape::k1DArray:
    case Shape::k2DArray:
    case Shape::k2DMsArray:
        range.firstSlice = v[next];
        range.sliceCount = v[next + 1];
        if (shape == Shape::k2DArray && kind != GpuViewKind::kDepthStencil && !mips)
            range.plane = v[next + 2];
        break;
    case Shape::k2D:
        if (kind != GpuViewKind::kDepthStencil)
            range.plane = v[next];
        break;
    case Shape::k3D:
        if (!mips) {
            range.firstDepth = v[next];
            range.depthCount = v[next + 1];
        }
        break;
    case Shape::kCube: range.sliceCount = 6; break;
    case Shape::kCubeArray:
        range.firstSlice = v[next];
        range.sliceCount = uint32_t{v[next + 1]} * 6;
        break;
    default: break;
    }
    return range;
}

// The values of a view of all of a texture in `shape`.
void WholeValues(GpuViewKind kind, Shape shape, uint32_t mips, uint32_t slices, uint32_t depth, uint16_t* v)
{
    const bool withMips = HasMipRange(kind);
    uint32_t next = 0;
    if (shape != Shape::k2DMs && shape != Shape::k2DMsArray) {
        v[next++] = 0;
        if (withMips)
            v[next++] = static_cast<uint16_t>(mips);
    }
    switch (shape) {
    case Shape::k1DArray:
    case Shape::k2DArray:
    case Shape::k2DMsArray:
        v[next] = 0;
        v[next + 1] = static_cast<uint16_t>(slices);
        break;
    case Shape::k3D:
        if (!withMips) {
            v[next] = 0;
            v[next + 1] = static_cast<uint16_t>(depth);
        }
        break;
    case Shape::kCubeArray:
        v[next] = 0;
        v[next + 1] = static_cast<uint16_t>(slices / 6);
        break;
    default: break;
    }
}

}  // namespace gpu_view_rules

using namespace gpu_view_rules;

void GpuView::ResourceShape(uint32_t* mips, uint32_t* slices, uint32_t* subresources) const
{
    *mips = *slices = *subresources = 1;
    if (m_resource == nullptr || m_resource->Kind() != GpuObjectKind::kTexture)
        return;
    const auto* texture = static_cast<const GpuTextureImpl*>(m_resource->Implementation());
    *mips = texture->Desc().mipCount;
    *slices = texture->ArraySize();
    *subresources = *mips * *slices;
}

bool GpuView::Validate()
{
    if (m_resource == nullptr || m_resource->Implementation() == nullptr)
        return false;
    const bool buffer = m_resource->Kind() == GpuObjectKind::kBuffer;
    const GpuBufferImpl* bufferImpl = buffer ? static_cast<const GpuBufferImpl*>(m_resource->Implementation()) : nullptr;
    const GpuTextureImpl* textureImpl =
        m_resource->Kind() == GpuObjectKind::kTexture ? static_cast<const GpuTextureImpl*>(m_resource->Implementation())
                                                      : nullptr;
    if (bufferImpl == nullptr && textureImpl == nullptr)
        return false;
    m_memoryKind = buffer ? bufferImpl->Desc().memoryKind : textureImpl->Desc().memoryKind;
    m_bindFlags = buffer ? bufferImpl->Desc().bindFlags : textureImpl->Desc().bindFlags;

    static constexpr uint8_t kBindFlag[] = {kGpuBindShaderResource, kGpuBindRenderTarget, kGpuBindUnorderedAccess,
                                            kGpuBindDepthStencil};
    // Memory kinds each view type accepts, as bit masks of the kind numbers.
    static constexpr uint16_t kKinds[] = {0x3BE, 0x22, 0x26A, 0x182};
    const uint32_t type = static_cast<uint32_t>(m_viewKind);
    if ((m_bindFlags & kBindFlag[type]) == 0 || m_memoryKind > 9 || ((kKinds[type] >> m_memoryKind) & 1) == 0)
        return false;

    uint32_t mips = 1;
    uint32_t slices = 1;
    uint32_t subresources = 1;
    ResourceShape(&mips, &slices, &subresources);

    if (m_desc.dimension == 0) {
        // All of the resource in its own dimension.
        Shape shape = Shape::kBuffer;
        if (!buffer) {
            const bool array = slices > 1;
            switch (textureImpl->GetDimension()) {
            case GpuTextureImpl::k1D: shape = array ? Shape::k1DArray : Shape::k1D; break;
            case GpuTextureImpl::k3D: shape = Shape::k3D; break;
            case GpuTextureImpl::kCube:
                shape = m_viewKind == GpuViewKind::kShaderResource ? (slices > 6 ? Shape::kCubeArray : Shape::kCube)
                                                                    : Shape::k2DArray;
                break;
            default:
                shape = textureImpl->Desc().sampleCount > 1 ? (array ? Shape::k2DMsArray : Shape::k2DMs)
                                                            : (array ? Shape::k2DArray : Shape::k2D);
                break;
            }
        }
        m_desc.dimension = DimensionOf(m_viewKind, shape);
        if (m_desc.dimension == 0)
            return false;
        if (buffer) {
            const GpuBufferDesc& desc = bufferImpl->Desc();
            uint32_t element = desc.elementStride;
            if (element == 0)
                element = m_desc.raw != 0 ? 4 : host::gpu::GetFormatInfo(GpuFormatToDxgi(m_desc.format)).bytesPerElement;
            if (element == 0)
                return false;
            m_desc = GpuViewDesc::Buffer(m_desc.format, 0, desc.size / element, m_desc.raw);
        } else {
            WholeValues(m_viewKind, shape, mips, slices, textureImpl->Depth(), m_desc.values);
        }
    }

    const Shape shape = ShapeOf(m_viewKind, m_desc.dimension);
    if (shape == Shape::kNone || (shape == Shape::kBuffer) != buffer)
        return false;
    if (buffer) {
        const GpuBufferDesc& desc = bufferImpl->Desc();
        const bool structured = desc.elementStride != 0;
        if (m_viewKind == GpuViewKind::kUnorderedAccess && m_desc.raw != 0) {
            if (m_desc.format != kRawBufferFormat)
                return false;
        } else if (structured ? m_desc.format != 0 : m_desc.format == 0) {
            return false;
        }
        m_whole = 1;
        return true;
    }

    const Range range = RangeOf(m_viewKind, shape, m_desc.values);
    // A range outside the texture names subresources that do not exist.
    if (range.firstMip + range.mipCount > mips || range.firstSlice + range.sliceCount > slices || range.mipCount == 0 ||
        range.sliceCount == 0)
        return false;
    const bool allSlices = range.firstSlice == 0 && range.sliceCount == slices;
    const bool allMips = range.firstMip == 0 && range.mipCount == mips;
    const bool isArray = shape == Shape::k1DArray || shape == Shape::k2DArray || shape == Shape::k2DMsArray;
    switch (m_viewKind) {
    case GpuViewKind::kShaderResource:
        if (shape == Shape::k2DMs)
            m_whole = 1;
        else if (shape == Shape::k2DMsArray)
            m_whole = allSlices;
        else if (isArray || shape == Shape::kCubeArray)
            m_whole = allMips && allSlices;
        else
            m_whole = allMips;
        break;
    default: m_whole = mips == 1 && (!isArray || allSlices); break;
    }
    return true;
}

bool GpuView::BuildNativeDesc(host::gpu::ViewDesc* out) const
{
    const Shape shape = ShapeOf(m_viewKind, m_desc.dimension);
    if (shape == Shape::kNone || m_resource == nullptr)
        return false;
    host::gpu::ViewDesc desc;
    desc.format = GpuFormatToDxgi(m_desc.format);
    desc.viewDimension = m_viewKind == GpuViewKind::kUnorderedAccess && shape == Shape::k3D ? kNativeUavTexture3D
                                                                                            : m_desc.dimension;
    if (shape == Shape::kBuffer) {
        const auto* buffer = static_cast<const GpuBufferImpl*>(m_resource->Implementation());
        desc.firstElementOrMip = m_desc.FirstElement();
        desc.countOrMipLevels = m_desc.ElementCount();
        const bool rawRead = m_viewKind == GpuViewKind::kShaderResource && m_desc.raw != 0;
        desc.structureByteStride = rawRead ? 0 : buffer->Desc().elementStride;
        if (rawRead || (m_viewKind == GpuViewKind::kUnorderedAccess && (m_desc.raw != 0 || buffer->Desc().raw != 0)))
            desc.flags = kBufferFlagRaw;
        *out = desc;
        return true;
    }
    const Range range = RangeOf(m_viewKind, shape, m_desc.values);
    desc.firstElementOrMip = range.firstMip;
    if (m_viewKind == GpuViewKind::kShaderResource) {
        const uint32_t clamp = MipClamp();
        const uint32_t end = range.firstMip + range.mipCount;
        const uint32_t mostDetailed = std::min(std::max(clamp, range.firstMip), end - 1);
        desc.firstElementOrMip = mostDetailed;
        desc.countOrMipLevels = end - mostDetailed;
        if (shape == Shape::k2D && desc.format == host::gpu::kFormatX32TypelessG8X24Uint)
            desc.planeSlice = 1;
        // A 96-bit texture made in the 128-bit format of its type is read in that format.
        const auto* texture = static_cast<const GpuTextureImpl*>(m_resource->Implementation());
        if (texture != nullptr && texture->WidensTexels())
            desc.format = GpuFormatToDxgi(SubstituteGpuFormat(m_desc.format, false));
    }
    desc.firstArraySlice = shape == Shape::k3D ? range.firstDepth : range.firstSlice;
    desc.arraySize = shape == Shape::k3D ? range.depthCount : range.sliceCount;
    if (desc.planeSlice == 0)
        desc.planeSlice = range.plane;
    if (m_viewKind == GpuViewKind::kDepthStencil)
        desc.flags = (m_readOnlyDepth != 0 ? kDsvFlagReadOnlyDepth : 0) | (m_readOnlyStencil != 0 ? kDsvFlagReadOnlyStencil : 0);
    *out = desc;
    return true;
}

bool GpuView::InitializeReadOnly(GpuView* source, bool readOnlyStencil)
{
    if (source == nullptr || source->m_viewKind != GpuViewKind::kDepthStencil || source->m_resource == nullptr ||
        m_viewKind != GpuViewKind::kDepthStencil)
        return false;
    const uint32_t dxgi = GpuFormatToDxgi(source->m_desc.format);
    if (IsDepthOnly(dxgi)) {
        m_fullyReadOnly = m_readOnlyDepth = m_readOnlyStencil = 1;
    } else if (IsStencilFamily(dxgi)) {
        m_readOnlyDepth = 1;
        m_readOnlyStencil = m_fullyReadOnly = readOnlyStencil ? 1 : 0;
    } else {
        return false;
    }
    if (m_resource != nullptr)
        m_resource->Release();
    m_resource = source->m_resource;
    m_resource->AddRef();
    m_desc = source->m_desc;
    m_whole = source->m_whole;
    m_memoryKind = source->m_memoryKind;
    m_bindFlags = source->m_bindFlags;
    source->AddRef();
    m_source = source;
    host::gpu::ViewDesc native;
    if (!BuildNativeDesc(&native) || NativeOf(0) == nullptr)
        return false;
    m_indices[0] = CreateDescriptor(NativeOf(0), native);
    if (m_indices[0] < 0)
        return false;
    m_indices[1] = m_indices[0];
    if (NativeOf(1) != nullptr && NativeOf(1) != NativeOf(0))
        m_indices[1] = CreateDescriptor(NativeOf(1), native);
    CacheHandles();
    return m_indices[1] >= 0;
}

void GpuView::ListTransitions(std::vector<GpuViewTransition>& out) const
{
    out.clear();
    const Shape shape = ShapeOf(m_viewKind, m_desc.dimension);
    if (shape == Shape::kNone || m_resource == nullptr)
        return;
    uint32_t mips = 1;
    uint32_t slices = 1;
    uint32_t subresources = 1;
    ResourceShape(&mips, &slices, &subresources);
    const Range range = shape == Shape::kBuffer ? Range() : RangeOf(m_viewKind, shape, m_desc.values);
    const uint32_t dxgi = GpuFormatToDxgi(m_desc.format);
    // Every subresource of the view's mips and slices, on a plane.
    auto addRange = [&](uint32_t plane, uint32_t state) {
        const uint32_t sliceEnd = shape == Shape::k3D ? 1 : range.firstSlice + range.sliceCount;
        const uint32_t firstSlice = shape == Shape::k3D ? 0 : range.firstSlice;
        for (uint32_t slice = firstSlice; slice < sliceEnd; ++slice)
            for (uint32_t mip = range.firstMip; mip < range.firstMip + range.mipCount; ++mip)
                out.push_back({plane * subresources + mip + slice * mips, state});
    };
    switch (m_viewKind) {
    case GpuViewKind::kRenderTarget:
        if (m_whole != 0)
            out.push_back({GpuViewTransition::kAll, kStateRenderTarget});
        else
            addRange(0, kStateRenderTarget);
        break;
    case GpuViewKind::kUnorderedAccess:
        if (m_whole != 0)
            out.push_back({GpuViewTransition::kAll, kStateUnorderedAccess});
        else
            addRange(0, kStateUnorderedAccess);
        break;
    case GpuViewKind::kDepthStencil: {
        const uint32_t depthState = m_readOnlyDepth != 0 ? kStateDepthRead : kStateDepthWrite;
        if (m_whole != 0 && m_readOnlyDepth == m_readOnlyStencil) {
            out.push_back({GpuViewTransition::kAll, depthState});
            break;
        }
        if (shape == Shape::k2DMs)
            break;
        addRange(0, depthState);
        if (IsStencilFamily(dxgi))
            addRange(1, m_readOnlyStencil != 0 ? kStateDepthRead : kStateDepthWrite);
        break;
    }
    case GpuViewKind::kShaderResource:
        if (m_whole != 0 && !IsStencilFamily(dxgi))
            out.push_back({GpuViewTransition::kAll, kStateShaderResource});
        else if (shape == Shape::kBuffer)
            out.push_back({GpuViewTransition::kAll, kStateShaderResource});
        else
            addRange(dxgi == host::gpu::kFormatX32TypelessG8X24Uint ? 1 : 0, kStateShaderResource);
        break;
    }
}
