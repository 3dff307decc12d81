#pragma once
// CommitTracker: commits physical pages only under the blocks in use of a range allocator whose
// region lies in reserved address space. The region is divided into commit units; each unit counts
// the block ends (first and last unit of every block in use) that lie in it. Released units go to
// a DecommitCache of up to 64 ranges, from which later commits take them back without a system
// call; the cache is flushed when it refuses a range, on a forced trim, or after a second of
// idleness. Belongs to one range allocator and is used under that allocator's lock.
#include <atomic>
#include <cstdint>

#include "platform/core/Result.h"

class Allocator;

struct MemoryRange {
    uint64_t address;
    uint64_t size;
};

class DecommitCache {
public:
    static constexpr uint32_t kCapacity = 64;
    // Add's refusals.
    static constexpr int32_t kRefusedSize = -1;    // under memory pressure: the range alone reaches the limit
    static constexpr int32_t kRefusedLimit = -2;   // under memory pressure: the cache holds the limit
    static constexpr int32_t kRefusedFull = -3;    // 64 ranges and none adjacent

    // Limit = clamp(region size / 16, 4 MiB, 32 MiB).
    void Setup(uint64_t regionSize, int64_t now);
    int32_t Add(uint64_t address, uint64_t size, bool checkLimit, int64_t now);
    // Takes the cached range with the lowest start that overlaps [address, end); false when none.
    bool TakeLowestOverlap(uint64_t address, uint64_t end, MemoryRange* taken, int64_t now);
    void Clear(int64_t now);

    uint32_t GetCount() const { return m_count; }
    uint64_t GetCachedBytes() const { return m_cachedBytes; }
    uint64_t GetLimit() const { return m_limit; }
    int64_t GetLastChangeTime() const { return m_lastChangeTime; }
    const MemoryRange& GetRange(uint32_t i) const { return m_ranges[i]; }

private:
    void RemoveAt(uint32_t i);

    MemoryRange m_ranges[kCapacity] = {};
    uint64_t m_limit = 0;
    uint64_t m_cachedBytes = 0;
    int64_t m_lastChangeTime = 0;
    uint32_t m_count = 0;
};

class CommitTracker {
public:
    // 0x96030001 (reported) when the counts or the cache cannot be allocated.
    Result Setup(Allocator* backing, uint64_t base, uint64_t size, uint64_t unit);
    // Gives back the counts and the cache, and decommits whatever this tracker still holds.
    void Release(Allocator* backing);

    // Commits what a new block [start, start + size) needs.
    Result CommitBlock(uint64_t start, uint64_t size);
    // Releases the units a freed block no longer needs (committed size from the block start).
    Result ReleaseBlock(uint64_t start, uint64_t committedSize, bool noCache);
    Result ResizeBlock(uint64_t start, uint64_t oldCommitted, uint64_t newCommitted, bool noCache);
    // Decommits the range, if given, and every cached range; empties the cache.
    Result Flush(const MemoryRange* range);
    // Commits [address, address + size), taking cached ranges back first.
    Result Commit(uint64_t address, uint64_t size);

    DecommitCache* GetCache() { return m_cache; }
    uint32_t GetUseCount(uint32_t unit) const { return m_useCounts[unit]; }
    uint32_t GetUnitCount() const { return m_unitCount; }
    uint64_t GetUnit() const { return m_unit; }
    uint64_t GetCommittedHere() const { return m_committedHere; }
    uint8_t GetChangeCounter() const { return static_cast<uint8_t>(m_changeCounter.load(std::memory_order_acquire)); }

private:
    uint32_t UnitOf(uint64_t address) const { return static_cast<uint32_t>((address - m_base) / m_unit); }
    uint64_t AddressOfUnit(uint32_t unit) const { return m_base + uint64_t(unit) * m_unit; }
    void BumpChangeCounter();
    Result CommitSpan(uint64_t address, uint64_t size);
    Result Decommit(uint64_t address, uint64_t size);
    // Releases units [first, last]: offered to the cache unless noCache; `flushOnRefusal` flushes
    // the whole cache with the range on a refusal instead of decommitting only the range.
    Result ReleaseUnits(uint32_t first, uint32_t last, bool noCache, bool flushOnRefusal);
    // Offers ranges back to the cache newest first; the refused one and those not yet offered are
    // decommitted (the accepted ones stay cached, so nothing is decommitted twice).
    Result OfferBack(const MemoryRange* ranges, uint32_t count);

    uint64_t m_base = 0;
    uint64_t m_size = 0;
    uint64_t m_unit = 0;
    std::atomic<uint64_t> m_changeCounter{0};
    uint32_t* m_useCounts = nullptr;
    uint32_t m_unitCount = 0;
    int32_t m_lastChange = -1;
    DecommitCache* m_cache = nullptr;
    uint64_t m_committedHere = 0;  // bytes this tracker committed and has not decommitted
};
