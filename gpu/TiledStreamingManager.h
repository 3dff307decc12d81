#pragma once
// TiledStreamingManager: the tile heap that reserved textures take their memory from, and the
// thread that streams their tiles in. Owned by the GPU device, created with the native device,
// shut down before it is released. For now it keeps only the heap's size; tiles are not handed
// out yet. Main thread.
#include <cstdint>

class TiledStreamingManager {
public:
    // The tile heap holds 64 KiB tiles; false for a heap smaller than one tile.
    bool Initialize(uint64_t heapSize);
    void Shutdown();

    static constexpr uint64_t kTileSize = 65536;
    uint64_t HeapSize() const { return m_heapSize; }
    uint32_t TileCount() const { return static_cast<uint32_t>(m_heapSize / kTileSize); }

private:
    uint64_t m_heapSize = 0;
};
