#pragma once
// The texture and view create entry points: textures (1D, 2D, 3D, cube) on the native device,
// and the shader-resource, render-target, depth-stencil and unordered-access views of a texture
// or buffer (GpuView.h gives the view descriptions). Each answers its object with one reference,
// or null (no device, a refused description, a resource without the view's bind flag or of a
// memory kind the view type refuses, no descriptor). Textures on the main thread; views from any
// thread.
#include <cstdint>

#include "gpu/GpuView.h"
#include "gpu/format/GpuResourceDesc.h"

class GpuResource;

// `usage` is the usage category the memory statistics count the texture under.
GpuResource* CreateGpuTexture1D(const GpuTexture1DDesc& desc, uint8_t usage = 0);
GpuResource* CreateGpuTexture(const GpuTexture2DDesc& desc, uint8_t usage = 0);
GpuResource* CreateGpuTexture3D(const GpuTexture3DDesc& desc, uint8_t usage = 0);
GpuResource* CreateGpuTextureCube(const GpuTextureCubeDesc& desc, uint8_t usage = 0);
// Views carry the caller's usage category like the resources do.
GpuView* CreateShaderResourceView(GpuResource* texture, const GpuViewDesc& desc, uint8_t usage = 0);
GpuView* CreateRenderTargetView(GpuResource* texture, const GpuViewDesc& desc, uint8_t usage = 0);
GpuView* CreateUnorderedAccessView(GpuResource* texture, const GpuViewDesc& desc, uint8_t usage = 0);
GpuView* CreateDepthStencilView(GpuResource* texture, const GpuViewDesc& desc, uint8_t usage = 0);
// A texture and a shader-resource view of all of it; the view is returned and holds the texture
// (whose creation reference is dropped). Arrays of two or more slices get an array view; cube
// textures a cube view below two faces, else a cube-array view of faces / 6 cubes.
GpuView* CreateTexture1DWithView(const GpuTexture1DDesc& desc, uint8_t usage = 0);
GpuView* CreateTexture2DWithView(const GpuTexture2DDesc& desc, uint8_t usage = 0);
GpuView* CreateTexture3DWithView(const GpuTexture3DDesc& desc, uint8_t usage = 0);
GpuView* CreateTextureCubeWithView(const GpuTextureCubeDesc& desc, uint8_t usage = 0);
// A read-only depth view of a depth-stencil view's resource (its stencil read-only too when
// asked, or always for depth-only formats).
GpuView* CreateReadOnlyDepthStencilView(GpuView* source, bool readOnlyStencil);
