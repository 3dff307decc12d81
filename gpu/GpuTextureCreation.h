#pragma once
// The texture and view create entry points: textures (1D, 2D, 3D, cube) on the native device,
// and the 2D shader-resource, render-target and unordered-access views of one. Each answers its object with
// one reference, or null (no device, a refused description, a texture without the view's bind
// flag, no descriptor). Main thread.
#include <cstdint>

#include "gpu/format/GpuResourceDesc.h"

class GpuResource;
class GpuView;

// The 2D view of a texture in a format.
struct GpuViewDesc {
    GpuFormat format = 0;
};

// `usage` is the usage category the memory statistics count the texture under.
GpuResource* CreateGpuTexture1D(const GpuTexture1DDesc& desc, uint8_t usage = 0);
GpuResource* CreateGpuTexture(const GpuTexture2DDesc& desc, uint8_t usage = 0);
GpuResource* CreateGpuTexture3D(const GpuTexture3DDesc& desc, uint8_t usage = 0);
GpuResource* CreateGpuTextureCube(const GpuTextureCubeDesc& desc, uint8_t usage = 0);
GpuView* CreateShaderResourceView(GpuResource* texture, const GpuViewDesc& desc);
GpuView* CreateRenderTargetView(GpuResource* texture, const GpuViewDesc& desc);
GpuView* CreateUnorderedAccessView(GpuResource* texture, const GpuViewDesc& desc);
