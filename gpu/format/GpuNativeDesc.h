#pragma once
// BuildResourceDesc: the native resource description of a buffer or texture description, with
// the optimized clear value of depth-stencil textures (answered true when there is one).
#include "gpu/format/GpuResourceDesc.h"
#include "host/gpu/GpuTypes.h"

host::gpu::ResourceDesc BuildResourceDesc(const GpuBufferDesc& desc);
bool BuildResourceDesc(const GpuTexture1DDesc& desc, bool rgb96Usable, host::gpu::ResourceDesc* out,
                       host::gpu::ClearValue* clear);
bool BuildResourceDesc(const GpuTexture2DDesc& desc, bool rgb96Usable, host::gpu::ResourceDesc* out,
                       host::gpu::ClearValue* clear);
bool BuildResourceDesc(const GpuTexture3DDesc& desc, bool rgb96Usable, host::gpu::ResourceDesc* out,
                       host::gpu::ClearValue* clear);
bool BuildResourceDesc(const GpuTextureCubeDesc& desc, bool rgb96Usable, host::gpu::ResourceDesc* out,
                       host::gpu::ClearValue* clear);

// Native resource flags of bind flags; `depthDeniesShaderResource` adds the deny flag to
// depth-stencil resources without the shader-resource bit (textures only).
uint32_t NativeResourceFlags(uint8_t bindFlags, bool depthDeniesShaderResource);
