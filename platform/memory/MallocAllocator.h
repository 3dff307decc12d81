#pragma once
// MallocAllocator: blocks from the C heap, with a cache of freed blocks in 32 size classes of up
// to 128 blocks each, so that churn of equal sizes does not reach malloc. A block carries a
// 16-byte header in front of the user pointer: the raw malloc pointer and the block's total size.
// It has no region: it owns no address range and never answers Owns. Thread-safe (own lock).
// One instance lives in static storage for the whole run of the memory system.
#include <atomic>

#include "host/sync/CriticalSection.h"
#include "platform/memory/Allocator.h"

class MallocAllocator final : public Allocator {
public:
    static constexpr uint32_t kCacheCount = 32;
    static constexpr uint32_t kCacheCapacity = 128;

    MallocAllocator() = default;
    ~MallocAllocator() override;

    void Shutdown() override;
    // Uses its own critical section as the lock; the arguments are ignored.
    Result Initialize(Allocator* pageSource, uint32_t lockMode, host::CriticalSection* externalLock,
                      Allocator* backing) override;
    void* Allocate(uint64_t size, uint64_t alignment, void** info) override;
    void Free(void* pointer, uint64_t size) override;
    bool Owns(const void*) override { return false; }
    bool IsEmpty() override { return true; }
    void* GetBlockInfo(const void*) override { return nullptr; }
    uint64_t GetFreeBytes() override { return 0; }

    // Gives every cached block back to the C heap.
    void ReleaseCaches();

    uint64_t GetOutstandingBytes() const { return m_outstanding.load(std::memory_order_relaxed); }
    uint32_t GetCachedCount(uint32_t cache) const { return m_caches[cache].count; }
    // Total size used for a request and the cache it belongs to (kCacheCount when uncached).
    static uint64_t TotalSize(uint64_t size, uint64_t alignment);
    static uint32_t CacheIndex(uint64_t total);

private:
    struct Cache {
        void* blocks[kCacheCapacity];
        uint32_t count;
    };

    host::CriticalSection m_section;
    std::atomic<uint64_t> m_outstanding{0};
    Cache m_caches[kCacheCount] = {};
};
