#include "host/gpu/FeatureSupport.h"

#include "host/gpu/DxgiFormat.h"

namespace host::gpu {

FormatSupport GetFormatSupport(const FeatureSupport& features, uint32_t format)
{
    FormatSupport support;
    const FormatInfo info = GetFormatInfo(format);
    if (info.bytesPerElement == 0)
        return support;
    support.planeCount = info.planes;
    support.textureDimensions = kFormatTexture1D | kFormatTexture2D | kFormatTexture3D | kFormatTextureCube;
    switch (format) {
    case kFormatR32G8X24Typeless:
    case kFormatD32FloatS8X24Uint:
    case kFormatR32FloatX8X24Typeless:
    case kFormatX32TypelessG8X24Uint:
        support.planeCount = features.depthStencilPlanes ? 2 : 1;
        break;
    case kFormatR32G32B32Typeless:
    case kFormatR32G32B32Float:
    case kFormatR32G32B32Uint:
    case kFormatR32G32B32Sint:
        if (!features.threeChannel32AllDimensions)
            support.textureDimensions = kFormatTexture2D;
        break;
    case kFormatR16G16Float:
    case kFormatR11G11B10Float:
    case kFormatR10G10B10A2Unorm:
        support.typedUavLoad = features.typedUavLoadsAndStores;
        support.typedUavStore = features.typedUavLoadsAndStores;
        break;
    case kFormatR32Float:
    case kFormatR32Uint:
    case kFormatR32Sint:
    case kFormatR8G8B8A8Unorm:
    case kFormatR16G16B16A16Float:
    case kFormatR32G32B32A32Float:
        support.typedUavLoad = true;
        support.typedUavStore = true;
        break;
    default:
        break;
    }
    return support;
}

}  // namespace host::gpu
