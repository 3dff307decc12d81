#pragma once
// One UpdateTileMappings call as the queue keeps it until it runs: copies of its regions and
// ranges. Regions list tiles of the resource (a box, or a run of the tile list from the region's
// first tile); ranges hand out heap tiles to those tiles in order.
#include "host/gpu/GpuTypes.h"

#include <cstdint>
#include <vector>

namespace host::gpu {

class Heap;

struct TileMappingWork {
    std::vector<TiledResourceCoordinate> coordinates;
    std::vector<TileRegionSize> sizes;
    Heap* heap = nullptr;
    std::vector<uint32_t> rangeFlags;
    std::vector<uint32_t> rangeStarts;
    std::vector<uint32_t> rangeCounts;
};

}  // namespace host::gpu
