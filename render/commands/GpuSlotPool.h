#pragma once
// GpuSlotPool: many small ranges of one GPU buffer chunk. The chunk is carved into cells of 64
// fixed-size units; a cell serves slots of one size b (1 to 32 units, 64 / b slots) and moves
// between the free-cell list (unused), the class list of its size (partly used) and no list
// (full). A slot id is the index of the slot's first unit over the pool (cell id x 64 + s x b);
// -1 is none. A pool fetches its single chunk from the owner's chunk source on first use and
// releases the chunk buffer when destroyed. Allocate and Free take the pool's lock: batches are
// built on render workers and released on game threads.
#include "host/sync/CriticalSection.h"

#include <cstdint>
#include <vector>

class GpuResource;
class GpuSlotPool;

// One cell: free-slot mask (bit s set while slot s is free), slot size in units, slots in use,
// class-list index (b - 1) and position in that list (0xffff when not listed).
struct GpuSlotCell {
    static constexpr uint16_t kNotListed = 0xFFFF;

    uint64_t freeMask = 0;
    uint8_t slotUnits = 0;
    uint8_t inUse = 0;
    uint8_t classIndex = 0;
    uint16_t listPosition = kNotListed;
};

// A chunk: its cells, then its GPU buffer (one reference held by the pool).
struct GpuSlotChunk {
    std::vector<GpuSlotCell> cells;
    GpuResource* buffer = nullptr;
};

struct GpuSlotChunkRequest {
    uint32_t bytes = 0;
};

class GpuSlotPool {
public:
    static constexpr uint32_t kCellUnits = 64;
    static constexpr uint32_t kMaxSlotUnits = 32;

    struct Config {
        uint32_t unitBytes;
        uint32_t cellsPerChunk;
        uint32_t ChunkBytes() const { return unitBytes * kCellUnits * cellsPerChunk; }
    };
    // The model renderer's three pools: visibility bits, group tables, per-instance transforms.
    static constexpr Config kVisibilityPool{64, 128};
    static constexpr Config kGroupTablePool{32, 1024};
    static constexpr Config kTransformPool{192, 1024};

    // Answers the chunk's GPU buffer (one reference for the pool) or null.
    using ChunkSource = GpuResource* (*)(void* context, const GpuSlotChunkRequest& request, GpuSlotPool& pool);

    GpuSlotPool(const Config& config, ChunkSource source, void* context);
    ~GpuSlotPool();
    GpuSlotPool(const GpuSlotPool&) = delete;
    GpuSlotPool& operator=(const GpuSlotPool&) = delete;

    // A slot of `bytes` rounded up to whole units, or -1 for 0 bytes, more than 32 units, or
    // a full pool.
    int32_t Allocate(uint32_t bytes);
    // Gives a slot back; negative ids, ids beyond the pool and slots that are not in use are
    // ignored.
    void Free(int32_t slot);

    const Config& Configuration() const { return m_config; }
    // The chunk a slot lies in, and the slot's byte offset inside that chunk's buffer.
    const GpuSlotChunk* ChunkOf(int32_t slot) const;
    uint32_t ByteOffset(int32_t slot) const;
    uint32_t ChunkCount() const { return static_cast<uint32_t>(m_chunks.size()); }
    // Cells with no slot in use (taken chunks only), and the cells listed for slot size b.
    uint32_t FreeCellCount() const;
    uint32_t ClassListSize(uint32_t units) const;

private:
    GpuSlotCell* CellOf(uint32_t cellId);
    void ListCell(uint32_t cellId, GpuSlotCell& cell);
    void UnlistCell(GpuSlotCell& cell);
    bool TakeChunk();

    Config m_config;
    ChunkSource m_source;
    void* m_context;
    std::vector<GpuSlotChunk> m_chunks;
    std::vector<uint16_t> m_classLists[kMaxSlotUnits];
    std::vector<uint16_t> m_freeCells;
    mutable host::CriticalSection m_lock;
};
