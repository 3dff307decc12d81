#pragma once
// The size rules shared by native buffers and textures, the screenshot writer and the texture
// loaders: packed row pitch, slice and subresource sizes, whole-texture sizes and the upload
// footprint that copies between a buffer and a texture use. Formats may be short codes.
#include "gpu/format/GpuFormat.h"
#include "gpu/format/GpuResourceDesc.h"

#include <cstdint>

// Bytes of one row of mip `mip` (one row of 4 x 4 blocks for block formats), 4-byte aligned.
uint32_t GetRowPitch(GpuFormat format, uint32_t width, uint32_t mip);
uint32_t GetSliceSize(GpuFormat format, uint32_t width, uint32_t height, uint32_t mip);
// A slice size times the mip's depth, rounded up to 8 bytes.
uint32_t GetSubresourceSize(GpuFormat format, uint32_t width, uint32_t height, uint32_t depth, uint32_t mip);

// Whole-texture sizes (every mip of every slice, or the one 3D volume), in 64 bits so that a
// description whose size does not fit the 32-bit rules can be seen and refused.
uint64_t GetTextureSize(const GpuTexture1DDesc& desc);
uint64_t GetTextureSize(const GpuTexture2DDesc& desc);
uint64_t GetTextureSize(const GpuTexture3DDesc& desc);
uint64_t GetTextureSize(const GpuTextureCubeDesc& desc);

// When the device cannot use the 96-bit RGB formats for every texture dimension, such a format
// is created as the 128-bit format of the same numeric type; otherwise the code comes back as is.
GpuFormat SubstituteGpuFormat(GpuFormat format, bool rgb96Usable);

// The placed footprint of one mip for copies between a buffer and a texture.
struct GpuUploadFootprint {
    uint32_t dxgiFormat = 0;
    uint32_t width = 0;   // texels, rounded up to 4 for block formats
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t rowPitch = 0;          // rounded up to 256 bytes
    uint32_t unalignedRowPitch = 0;  // the packed pitch of the format as given
    uint32_t rows = 0;              // rows of texels, or of blocks
};
GpuUploadFootprint GetUploadFootprint(GpuFormat format, uint32_t width, uint32_t height, uint32_t depth, uint32_t mip,
                                      bool rgb96Usable);
