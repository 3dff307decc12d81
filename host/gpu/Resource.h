#pragma once
// Resource: a buffer or texture of the software device, its bytes in CPU memory in the device's
// own packed layout (ResourceLayout.h). Committed resources own their bytes; placed resources
// live inside a Heap they keep a reference of. Upload and read-back buffers map; default-heap
// resources do not.
//
// The validator's view of the resource's state on the GPU timeline lives here, and so does the
// count of queued batches that use it: a resource whose last reference goes while a batch still
// uses it is reported and kept until that batch has run.
#include "host/gpu/DeviceObject.h"
#include "host/gpu/GpuTypes.h"
#include "host/gpu/ResourceLayout.h"
#include "host/gpu/ResourceTiling.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace host::gpu {

class Heap;
struct TileMappingWork;

struct Range {
    uint64_t begin = 0;
    uint64_t end = 0;
};

class Resource : public DeviceObject {
public:
    // Committed: owns zeroed bytes. Placed: `heap` holds them from `heapOffset`.
    Resource(Device* device, const ResourceDesc& desc, HeapType heapType, uint32_t initialState, Heap* heap,
             uint64_t heapOffset);

    const ResourceDesc& GetDesc() const { return m_desc; }
    HResult Map(uint32_t subresource, const Range* readRange, void** data);
    void Unmap(uint32_t subresource, const Range* writtenRange);
    uint64_t GetGPUVirtualAddress() const;

    HeapType GetHeapType() const { return m_heapType; }
    bool IsBuffer() const { return m_desc.dimension == ResourceDimension::kBuffer; }
    // Buffers and simultaneous-access textures may leave COMMON for any state without a barrier.
    bool IsPromotable() const;
    uint8_t* Bytes() { return m_bytes; }
    uint64_t ByteSize() const { return m_size; }
    uint32_t SubresourceCount() const { return static_cast<uint32_t>(m_layouts.size()); }
    const SubresourceLayout& Layout(uint32_t subresource) const { return m_layouts[subresource]; }

    // GPU-timeline state of each subresource (the validator's).
    struct TrackedState {
        uint32_t state = 0;
        bool promotedRead = false;
    };
    std::vector<TrackedState>& TrackedStates() { return m_tracked; }

    // Tile mappings the queues have carried out on this resource, and the tiles they covered.
    void ApplyTileMapping(uint64_t tiles)
    {
        m_tileMappings.fetch_add(1, std::memory_order_relaxed);
        m_mappedTiles.fetch_add(tiles, std::memory_order_relaxed);
    }
    uint64_t TileMappingCount() const { return m_tileMappings.load(std::memory_order_relaxed); }
    uint64_t MappedTileCount() const { return m_mappedTiles.load(std::memory_order_relaxed); }

    // Reserved resources: the tile table, one entry per tile of the resource's tile list
    // (ResourceTiling.h). A tile mapped to a heap keeps its heap and tile; an unmapped tile, or one
    // mapped to the null tile, reads as zero: its bytes are cleared when it becomes so. Contents
    // stay the resource's own: two resources mapping the same heap tile do not alias here.
    bool IsReserved() const { return m_reserved; }
    void MakeReserved(ResourceTiling tiling);
    const ResourceTiling& Tiling() const { return m_tiling; }
    static constexpr int64_t kUnmappedTile = -1;
    // The heap tile of an entry of the tile list, or kUnmappedTile.
    int64_t MappedTile(uint32_t tile) const;
    const Heap* MappedHeap(uint32_t tile) const;
    // Carries out one queued UpdateTileMappings (the queue's, in queue order).
    void ApplyTileMappings(const TileMappingWork& work);

    void BeginUse() { m_inFlight.fetch_add(1, std::memory_order_acq_rel); }
    // Returns true when this ended the last use of a resource already released.
    bool EndUse();
    // Deletes a resource whose release waited for its last batch (after EndUse answered true).
    void FinishDeferredRelease() { delete this; }

protected:
    ~Resource() override;
    void OnLastRelease() override;

private:
    ResourceDesc m_desc;
    HeapType m_heapType;
    std::unique_ptr<uint8_t[]> m_owned;
    Heap* m_heap;
    uint8_t* m_bytes = nullptr;
    uint64_t m_size = 0;
    std::vector<SubresourceLayout> m_layouts;
    std::vector<TrackedState> m_tracked;
    std::atomic<uint32_t> m_inFlight{0};
    std::atomic<uint64_t> m_tileMappings{0};
    std::atomic<uint64_t> m_mappedTiles{0};
    std::atomic<bool> m_released{false};
    struct TileEntry {
        Heap* heap = nullptr;
        int64_t tile = kUnmappedTile;
    };
    bool m_reserved = false;
    ResourceTiling m_tiling;
    std::vector<TileEntry> m_tileTable;
    void ClearTileBytes(uint32_t tile);
    uint32_t m_mapCount = 0;
};

}  // namespace host::gpu
