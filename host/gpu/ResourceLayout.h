#pragma once
// Where each subresource of a resource lies in a block of bytes: the device's own packed layout
// (rows of whole elements or blocks, subresources one after another) and the placed footprints
// that copies between buffers and textures use (256-byte row pitch, 512-byte placement).
#include "host/gpu/GpuTypes.h"

#include <cstdint>

namespace host::gpu {

struct SubresourceLayout {
    uint64_t offset = 0;
    uint32_t format = 0;
    uint32_t width = 0;     // texels (rounded up to 4 for block formats)
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t rows = 0;      // rows of texels, or of 4 x 4 blocks
    uint32_t rowBytes = 0;  // bytes of one row's data
    uint32_t rowPitch = 0;
};

uint32_t SubresourceCount(const ResourceDesc& desc);

// Lays out subresources [first, first + count) from baseOffset with the given alignments and
// answers the bytes that span them (0 when the description is unusable).
uint64_t LayOutSubresources(const ResourceDesc& desc, uint32_t first, uint32_t count, uint64_t baseOffset,
                            uint32_t pitchAlignment, uint32_t placementAlignment, SubresourceLayout* out);

// The device's own packed layout of every subresource, and its total size.
uint64_t PackedResourceSize(const ResourceDesc& desc);

}  // namespace host::gpu
