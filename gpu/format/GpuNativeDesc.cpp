#include "gpu/format/GpuNativeDesc.h"

#include "gpu/format/GpuDescValidation.h"
#include "gpu/format/GpuSizeRules.h"
#include "host/gpu/DxgiFormat.h"

using host::gpu::ClearValue;
using host::gpu::ResourceDesc;
using host::gpu::ResourceDimension;

namespace {

struct TextureShape {
    ResourceDimension dimension;
    uint32_t width, height;
    uint16_t depthOrArraySize, mips;
    GpuFormat format;
    uint32_t sampleCount, sampleQuality;
    uint8_t bindFlags;
};

bool Build(const TextureShape& shape, bool rgb96Usable, ResourceDesc* out, ClearValue* clear)
{
    *out = ResourceDesc();
    out->dimension = shape.dimension;
    out->width = shape.width;
    out->height = shape.height;
    out->depthOrArraySize = shape.depthOrArraySize;
    out->mipLevels = shape.mips;
    out->format = GpuFormatToDxgi(SubstituteGpuFormat(shape.format, rgb96Usable));
    out->sampleCount = shape.sampleCount;
    out->sampleQuality = shape.sampleQuality;
    out->layout = host::gpu::TextureLayout::kUnknown;
    out->flags = NativeResourceFlags(shape.bindFlags, true);

    const bool depthOnly = (shape.bindFlags & kGpuBindDepthStencil) != 0 && (shape.bindFlags & kGpuBindRenderTarget) == 0;
    if (!depthOnly)
        return false;
    ClearValue value;
    switch (GpuFormatFamily(WidenGpuFormat(shape.format))) {
    case 0x02:
        value.format = host::gpu::kFormatD16Unorm;
        value.depth = 1.0f;
        break;
    case 0x04:
        value.format = host::gpu::kFormatD32Float;
        break;
    case 0x0F:
        value.format = host::gpu::kFormatD32FloatS8X24Uint;
        break;
    default:
        return false;
    }
    if (clear != nullptr)
        *clear = value;
    return true;
}

}  // namespace

uint32_t NativeResourceFlags(uint8_t bindFlags, bool depthDeniesShaderResource)
{
    uint32_t flags = 0;
    if ((bindFlags & kGpuBindRenderTarget) != 0)
        flags |= host::gpu::kResourceFlagAllowRenderTarget;
    if ((bindFlags & kGpuBindDepthStencil) != 0) {
        flags |= host::gpu::kResourceFlagAllowDepthStencil;
        if (depthDeniesShaderResource && (bindFlags & kGpuBindShaderResource) == 0)
            flags |= host::gpu::kResourceFlagDenyShaderResource;
    }
    if ((bindFlags & kGpuBindUnorderedAccess) != 0)
        flags |= host::gpu::kResourceFlagAllowUnorderedAccess;
    return flags;
}

ResourceDesc BuildResourceDesc(const GpuBufferDesc& desc)
{
    ResourceDesc out;
    out.dimension = ResourceDimension::kBuffer;
    out.width = GetBufferGpuSize(desc);
    out.layout = host::gpu::TextureLayout::kRowMajor;
    out.flags = NativeResourceFlags(desc.bindFlags, false);
    return out;
}

bool BuildResourceDesc(const GpuTexture1DDesc& desc, bool rgb96Usable, ResourceDesc* out, ClearValue* clear)
{
    return Build({ResourceDimension::kTexture1D, desc.width, 1, desc.arraySize, desc.mipCount, desc.format, 1, 0,
                  desc.bindFlags},
                 rgb96Usable, out, clear);
}

bool BuildResourceDesc(const GpuTexture2DDesc& desc, bool rgb96Usable, ResourceDesc* out, ClearValue* clear)
{
    return Build({ResourceDimension::kTexture2D, desc.width, desc.height, desc.arraySize, desc.mipCount, desc.format,
                  desc.sampleCount, desc.sampleQuality, desc.bindFlags},
                 rgb96Usable, out, clear);
}

bool BuildResourceDesc(const GpuTexture3DDesc& desc, bool rgb96Usable, ResourceDesc* out, ClearValue* clear)
{
    return Build({ResourceDimension::kTexture3D, desc.width, desc.height, desc.depth, desc.mipCount, desc.format, 1, 0,
                  desc.bindFlags},
                 rgb96Usable, out, clear);
}

bool BuildResourceDesc(const GpuTextureCubeDesc& desc, bool rgb96Usable, ResourceDesc* out, ClearValue* clear)
{
    return Build({ResourceDimension::kTexture2D, desc.edgeSize, desc.edgeSize, desc.arraySize, desc.mipCount, desc.format,
                  desc.sampleCount, desc.sampleQuality, desc.bindFlags},
                 rgb96Usable, out, clear);
}
