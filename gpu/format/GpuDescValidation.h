#pragma once
// The refusal rules the create entry points apply to descriptions; a refused description makes the
// entry point return null. Beyond the per-kind rules, a texture whose total size does not fit in
// 32 bits is refused: the size rules are 32-bit and would wrap and under-allocate it; so is a
// buffer whose rounded GPU size would wrap.
#include "gpu/format/GpuResourceDesc.h"

#include <cstdint>

bool ValidateBufferDesc(const GpuBufferDesc& desc);
bool ValidateTexture1DDesc(const GpuTexture1DDesc& desc);
bool ValidateTexture2DDesc(const GpuTexture2DDesc& desc);
bool ValidateTexture3DDesc(const GpuTexture3DDesc& desc);
bool ValidateTextureCubeDesc(const GpuTextureCubeDesc& desc);

// The bytes a buffer takes on the GPU: the size as given for structured buffers, else rounded up
// to 256 bytes for constant buffers and to 128 for the others.
uint64_t GetBufferGpuSize(const GpuBufferDesc& desc);
