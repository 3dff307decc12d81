// The tile table of a reserved resource and the tile mappings the queues carry out on it.
#include "host/gpu/Resource.h"

#include "host/gpu/DxgiFormat.h"
#include "host/gpu/Heap.h"
#include "host/gpu/TileMappingWork.h"

#include <algorithm>
#include <cstring>

namespace host::gpu {

void Resource::MakeReserved(ResourceTiling tiling)
{
    m_reserved = true;
    m_tiling = std::move(tiling);
    m_tileTable.assign(m_tiling.totalTiles, TileEntry{});
}

int64_t Resource::MappedTile(uint32_t tile) const
{
    return tile < m_tileTable.size() ? m_tileTable[tile].tile : kUnmappedTile;
}

const Heap* Resource::MappedHeap(uint32_t tile) const
{
    return tile < m_tileTable.size() ? m_tileTable[tile].heap : nullptr;
}

void Resource::ClearTileBytes(uint32_t tile)
{
    const uint32_t mips = std::max<uint32_t>(1, m_desc.mipLevels);
    const FormatInfo format = GetFormatInfo(m_desc.format);
    const uint32_t block = format.blockCompressed ? 4 : 1;
    for (uint32_t sub = 0; sub < m_tiling.subresources.size(); ++sub) {
        const SubresourceTiling& tiling = m_tiling.subresources[sub];
        const SubresourceLayout& layout = m_layouts[sub];
        const uint64_t slicePitch = uint64_t{layout.rowPitch} * layout.rows;
        if (tiling.startTileIndexInOverallResource == kPackedMipTiling) {
            // A packed tile stands for every packed mip of its slice: all of them read as zero.
            const uint32_t slice = sub / mips;
            const uint32_t start = m_tiling.packedStarts[slice];
            if (tile >= start && tile < start + m_tiling.packed.numTilesForPackedMips)
                std::memset(m_bytes + layout.offset, 0, slicePitch * std::max(layout.depth, 1u));
            continue;
        }
        const uint32_t count = tiling.widthInTiles * tiling.heightInTiles * tiling.depthInTiles;
        if (tile < tiling.startTileIndexInOverallResource || tile >= tiling.startTileIndexInOverallResource + count)
            continue;
        const uint32_t local = tile - tiling.startTileIndexInOverallResource;
        const uint32_t tx = local % tiling.widthInTiles;
        const uint32_t ty = local / tiling.widthInTiles % tiling.heightInTiles;
        const uint32_t tz = local / (tiling.widthInTiles * tiling.heightInTiles);
        const uint32_t tileWidth = m_tiling.shape.widthInTexels / block;
        const uint32_t tileRows = std::max(m_tiling.shape.heightInTexels / block, 1u);
        const uint32_t x0 = tx * tileWidth * format.bytesPerElement;
        if (x0 >= layout.rowBytes)
            return;
        const uint32_t spanBytes = std::min(tileWidth * format.bytesPerElement, layout.rowBytes - x0);
        const uint32_t z0 = tz * m_tiling.shape.depthInTexels;
        const uint32_t z1 = std::min(z0 + m_tiling.shape.depthInTexels, std::max(layout.depth, 1u));
        const uint32_t y1 = std::min((ty + 1) * tileRows, layout.rows);
        for (uint32_t z = z0; z < z1; ++z)
            for (uint32_t y = ty * tileRows; y < y1; ++y)
                std::memset(m_bytes + layout.offset + z * slicePitch + uint64_t{y} * layout.rowPitch + x0, 0, spanBytes);
        return;
    }
}

void Resource::ApplyTileMappings(const TileMappingWork& work)
{
    if (!m_reserved)
        return;
    // The tiles the regions name, in order.
    std::vector<uint32_t> tiles;
    for (size_t region = 0; region < work.coordinates.size(); ++region) {
        const TiledResourceCoordinate& at = work.coordinates[region];
        const TileRegionSize size = region < work.sizes.size() ? work.sizes[region] : TileRegionSize{1, 0, 1, 1, 1};
        if (at.subresource >= m_tiling.subresources.size())
            continue;
        const SubresourceTiling& tiling = m_tiling.subresources[at.subresource];
        if (tiling.startTileIndexInOverallResource == kPackedMipTiling) {
            const uint32_t slice = at.subresource / std::max<uint32_t>(1, m_desc.mipLevels);
            for (uint32_t i = 0; i < size.numTiles; ++i)
                tiles.push_back(m_tiling.packedStarts[slice] + at.x + i);
            continue;
        }
        const uint32_t first = tiling.startTileIndexInOverallResource + at.x +
                               at.y * tiling.widthInTiles + at.z * tiling.widthInTiles * tiling.heightInTiles;
        if (size.useBox != 0) {
            for (uint32_t z = 0; z < size.depth; ++z)
                for (uint32_t y = 0; y < size.height; ++y)
                    for (uint32_t x = 0; x < size.width; ++x)
                        tiles.push_back(first + x + y * tiling.widthInTiles +
                                        z * tiling.widthInTiles * tiling.heightInTiles);
        } else {
            for (uint32_t i = 0; i < size.numTiles; ++i)
                tiles.push_back(first + i);
        }
    }
    // The ranges hand out heap tiles to them in order.
    size_t next = 0;
    const size_t ranges = std::max<size_t>(work.rangeCounts.size(), work.rangeFlags.size());
    for (size_t range = 0; range < std::max<size_t>(ranges, 1) && next < tiles.size(); ++range) {
        const uint32_t flags = range < work.rangeFlags.size() ? work.rangeFlags[range] : 0;
        const uint32_t start = range < work.rangeStarts.size() ? work.rangeStarts[range] : 0;
        const size_t count = range < work.rangeCounts.size() ? work.rangeCounts[range] : tiles.size() - next;
        for (size_t i = 0; i < count && next < tiles.size(); ++i, ++next) {
            const uint32_t tile = tiles[next];
            if (tile >= m_tileTable.size()) {
                GetDevice()->GetValidator().Report("tile mapping past the tiles of '" + Name() + "'");
                continue;
            }
            if ((flags & kTileRangeSkip) != 0)
                continue;
            TileEntry& entry = m_tileTable[tile];
            if ((flags & kTileRangeNull) != 0 || work.heap == nullptr) {
                entry = TileEntry{};
                ClearTileBytes(tile);
                continue;
            }
            const uint64_t heapTile = start + ((flags & kTileRangeReuseSingleTile) != 0 ? 0 : i);
            if ((heapTile + 1) * kTileBytes > work.heap->GetDesc().sizeInBytes) {
                GetDevice()->GetValidator().Report("tile mapping past the end of its heap");
                continue;
            }
            entry.heap = work.heap;
            entry.tile = static_cast<int64_t>(heapTile);
        }
    }
}

}  // namespace host::gpu
