#pragma once
// CollisionObjectPool: the fixed-size blocks of one kind of collision object (or of the body
// interface holders), taken in runs: a first run of `firstCapacity` blocks, then runs that
// double from `growth` blocks (or stay at `growth` with fixed growth). A list of the live
// blocks is kept in allocation order. Any thread; one lock per pool.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class CollisionObjectPool {
public:
    CollisionObjectPool() = default;
    ~CollisionObjectPool() { Release(); }
    CollisionObjectPool(const CollisionObjectPool&) = delete;
    CollisionObjectPool& operator=(const CollisionObjectPool&) = delete;

    // Sets the pool up (nothing is allocated yet); false for a zero size or capacity, or when
    // it is set up already. `listReserve` live-list entries are reserved.
    bool Init(size_t blockSize, uint32_t firstCapacity, uint32_t growth, bool fixedGrowth, uint32_t listReserve);
    // A 16-byte aligned block of the block size, or null when the pool is not set up or no
    // memory can be had.
    void* Allocate();
    // Gives a block of this pool back; a block the pool did not hand out is ignored.
    void Free(void* block);
    // Frees every run and forgets the settings (blocks still out become invalid).
    void Release();

    bool IsSetUp() const { return m_blockSize != 0; }
    size_t BlockSize() const { return m_blockSize; }
    uint32_t LiveCount() const;
    // A copy of the live blocks in allocation order.
    std::vector<void*> LiveBlocks() const;
    uint32_t RunCount() const;

private:
    struct Run {
        unsigned char* memory = nullptr;
        uint32_t blocks = 0;
    };
    bool AddRun();
    bool Owns(const void* block) const;

    mutable std::mutex m_lock;
    std::vector<Run> m_runs;
    std::vector<void*> m_free;
    std::vector<void*> m_live;
    size_t m_blockSize = 0;
    uint32_t m_firstCapacity = 0;
    uint32_t m_growth = 0;
    uint32_t m_nextRun = 0;
    bool m_fixedGrowth = false;
};
