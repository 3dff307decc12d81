#pragma once
// The texture and view create entry points: a 2D texture on the native device, and the
// shader-resource, render-target and unordered-access views of one. Each answers its object with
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

GpuResource* CreateGpuTexture(const GpuTexture2DDesc& desc);
GpuView* CreateShaderResourceView(GpuResource* texture, const GpuViewDesc& desc);
GpuView* CreateRenderTargetView(GpuResource* texture, const GpuViewDesc& desc);
GpuView* CreateUnorderedAccessView(GpuResource* texture, const GpuViewDesc& desc);
