#pragma once
// StagingRecord: what the upload manager keeps of a resource with one GPU copy per frame parity.
// Its upload buffer is twice the per-parity bytes and stays mapped; the CPU writes the half of
// the frame being recorded, and every frame the manager copies that half into the GPU copy of
// the same parity. Buffers have no footprints; a texture's half holds every array slice, each
// with all its mips at the footprints' offsets.
#include "host/gpu/GpuTypes.h"

#include <cstdint>

namespace host::gpu {
class Allocation;
class Resource;
}  // namespace host::gpu

// One mip of a texture's slice in the upload buffer.
struct StagingFootprint {
    uint32_t offset = 0;  // within the slice
    uint32_t size = 0;
    host::gpu::SubresourceFootprint footprint;
};

struct StagingRecord {
    host::gpu::Resource* gpuCopies[2] = {nullptr, nullptr};  // index = frame parity
    host::gpu::Allocation* allocation = nullptr;
    host::gpu::Resource* uploadBuffer = nullptr;
    uint8_t* mapped = nullptr;
    uint16_t arrayCount = 0;
    uint16_t mipCount = 0;
    // Buffers: bytes per half. Textures: bytes of one array slice with all its mips.
    uint32_t sliceSize = 0;
    StagingFootprint* footprints = nullptr;  // one per mip; null for buffers

    // Where the CPU writes for frames of `parity`.
    uint8_t* Half(uint32_t parity) const
    {
        return mapped + uint64_t{parity & 1} * (arrayCount != 0 ? arrayCount : 1) * sliceSize;
    }
};
