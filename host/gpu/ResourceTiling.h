#pragma once
// How a reserved texture divides into 64 KiB tiles: the standard tile shape of its element size,
// the width, height and depth in tiles of every standard mip, and the packed mips at the small end
// of each slice's chain, which share a few tiles. A mip is standard while it is at least one tile
// wide and high (and deep, for volumes); from the first that is smaller on, every mip of the
// slice is packed, and the packed mips take as many tiles as their bytes need. Tiles are listed
// slice by slice: a slice's standard mips in order, then its packed tiles.
#include "host/gpu/GpuTypes.h"

#include <cstdint>
#include <vector>

namespace host::gpu {

constexpr uint32_t kTileBytes = 65536;

struct TileShape {
    uint32_t widthInTexels = 0;
    uint32_t heightInTexels = 0;
    uint32_t depthInTexels = 0;
};

struct SubresourceTiling {
    uint32_t widthInTiles = 0;
    uint16_t heightInTiles = 0;
    uint16_t depthInTiles = 0;
    // Where the subresource's tiles start in the resource's tile list; ~0 for packed mips.
    uint32_t startTileIndexInOverallResource = 0;
};

struct PackedMipInfo {
    uint8_t numStandardMips = 0;
    uint8_t numPackedMips = 0;
    uint32_t numTilesForPackedMips = 0;
    // Of slice 0's packed tiles.
    uint32_t startTileIndexInOverallResource = 0;
};

constexpr uint32_t kPackedMipTiling = 0xFFFFFFFFu;

struct ResourceTiling {
    uint32_t totalTiles = 0;
    TileShape shape;
    PackedMipInfo packed;
    std::vector<SubresourceTiling> subresources;
    // First tile of each slice's packed mips.
    std::vector<uint32_t> packedStarts;
};

// False for descriptions that cannot be tiled: buffers, multisampled or 96-bit formats, unknown
// formats, and anything but the 64 KiB undefined-swizzle layout.
bool ComputeResourceTiling(const ResourceDesc& desc, ResourceTiling* out);

}  // namespace host::gpu
