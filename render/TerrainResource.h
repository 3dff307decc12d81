#pragma once
// TerrainResource ("tera"): one loaded terrain block. What the gameplay and collision sides read
// of it: its 16-bit extent, the flag byte (bit 6: the ground layer has a height field, bit 7: the
// second layer has one), the sample grid (tiles of 128 x 128 samples, a sample border that offsets
// grid points and a cell border that offsets block records), the base height and the height range
// of each layer, the surface table, the 280-byte block records and the 1024 entries of its detail
// cache, each a data block of the resource's memory with a countdown in 1/1024 s. Reading the
// tile data itself belongs to the format's loader; until a tile is read every cell of it answers
// "not loaded". Cache expiry runs on the main thread; cell and surface reads may come from any
// thread while the resource is loaded.
#include <cstdint>
#include <vector>

#include "data/resource/Resource.h"

class TerrainResource : public Resource {
public:
    static constexpr uint32_t kCacheEntryCount = 1024;
    static constexpr uint32_t kTileSamples = 128;
    static constexpr uint32_t kBlockRecordSize = 280;
    static constexpr uint8_t kGroundHeightField = 0x40;
    static constexpr uint8_t kSecondHeightField = 0x80;

    struct CacheEntry {
        void* block = nullptr;
        int32_t countdown = 0;  // 1/1024 s, 31 bits
    };
    struct SurfaceEntry {
        uint8_t id = 0;
        uint32_t colour = 0xFFFFFFFFu;
    };
    // The two height layers.
    enum Layer : uint32_t { kGround = 0, kSecond = 1 };

    TerrainResource() = default;
    ~TerrainResource() override;
    // The factory of the resource kind (registered by the renderer).
    static Resource* Create(void* bound, void* userData);

    // A stored 16-bit height as a height: v / 65535 x 1310.7 + the base height.
    float DecodeHeight(uint16_t stored) const { return static_cast<float>(stored) / 65535.0f * 1310.7f + baseHeight; }

    // The cell of a layer at {tile x, tile z, x in tile, z in tile}: its four corner heights and
    // its attribute; false when the tile is not loaded or the cell is a hole (every height then
    // the layer's lowest value and the attribute 0).
    virtual bool LookupCell(Layer layer, const uint16_t key[4], float heights[4], uint32_t* attribute) const;

    // The 280-byte block record `index`, or null outside the records.
    const uint8_t* GetBlockRecord(int64_t index) const;
    void SetBlockRecords(std::vector<uint8_t> records) { m_blockRecords = std::move(records); }
    // The surface entry of a material index; null outside the table.
    const SurfaceEntry* GetSurfaceEntry(uint32_t index) const
    {
        return index < surfaces.size() ? &surfaces[index] : nullptr;
    }

    // Detail cache. A block given to an entry is the resource's (freed through its allocator); an
    // entry that already holds one gives it up first. False for an index out of range.
    bool SetCacheEntry(uint32_t index, void* block, int32_t countdown);
    const CacheEntry& GetCacheEntry(uint32_t index) const { return m_cache[index < kCacheEntryCount ? index : 0]; }
    uint32_t GetCacheBlockCount() const { return m_cacheBlocks; }
    // Counts every held entry down by the frame's seconds x 1024 (truncated); an entry at 0 or
    // below gives its block back.
    void ExpireCache(float frameSeconds);

    uint16_t extent = 0;
    uint8_t flags = 0;
    int32_t sampleBorder = 0;
    int32_t cellBorder = 0;
    uint32_t tileCount = 0;  // tiles per side
    float baseHeight = 0.0f;
    float ranges[2][2] = {{0.0f, 0.0f}, {0.0f, 0.0f}};  // lowest and highest, per layer
    std::vector<SurfaceEntry> surfaces;

private:
    void FreeCacheBlock(CacheEntry& entry);

    CacheEntry m_cache[kCacheEntryCount];
    uint32_t m_cacheBlocks = 0;
    std::vector<uint8_t> m_blockRecords;
};
