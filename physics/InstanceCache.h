#pragma once
// InstanceCache: the shared instances of one collision resource, one per distinct
// InstanceRequest, each with a use count of its holders. An instance is expensive to build, so
// it is built outside the table lock: the first caller of a request leaves a pending record in
// the pending map and builds under the record's own lock while later callers of the same
// request wait on that lock and take its result (the record holds one use of the entry until
// its last waiter has gone). When no pending record can be had, the caller builds under the
// table lock instead. Owned by its CollisionResourceInstances; started and stopped with it.
// Any thread; the table lock is never held while a record lock is waited for.
#include "physics/BlockPool.h"
#include "physics/InstanceRequest.h"
#include "physics/PositionQuantizer.h"
#include "physics/ShapeKeyMap.h"
#include "physics/WordLock.h"

#include <cstdint>

class Allocator;
namespace kit {
class Shape;
}

// Builds the instance of a request: a new kit shape reference, or null.
class InstanceBuilder {
public:
    virtual kit::Shape* BuildInstance(const InstanceRequest& request) = 0;

protected:
    ~InstanceBuilder() = default;
};

// One cached instance: the request it was made for (the map's key), its holders (plus one
// while a pending record points at it) and the instance, of which the entry holds one
// reference. The instance carries the entry in its property bag (kInstanceCacheEntryProperty).
struct InstanceCacheEntry {
    InstanceRequest request;
    int32_t useCount = 0;
    kit::Shape* instance = nullptr;

    // A new entry with use count 0 over the instance the builder makes for the request; null
    // (nothing kept) when the builder or the allocation fails.
    static InstanceCacheEntry* Create(const InstanceRequest& request, InstanceBuilder& builder, Allocator* heap);
    // Detaches the entry from its instance, releases the instance and frees the entry.
    static void Destroy(InstanceCacheEntry* entry, Allocator* heap);
};

class InstanceCache {
public:
    static constexpr uint32_t kEntryBuckets = 128;
    static constexpr uint32_t kPendingBuckets = 32;
    static constexpr uint32_t kPendingRecordSize = 256;
    static constexpr uint32_t kPendingRecordsPerChunk = 16;

    InstanceCache();
    ~InstanceCache() { Stop(); }
    InstanceCache(const InstanceCache&) = delete;
    InstanceCache& operator=(const InstanceCache&) = delete;

    // Both maps and the pending pool from `heap`; false (nothing kept) when any fails.
    bool Start(Allocator* heap);
    // Destroys every entry whatever its holders, then the maps and the pool.
    void Stop();
    bool IsStarted() const { return m_heap != nullptr; }

    // The entry of the request with its use count raised by one, built on first use; null when
    // building fails (nothing is cached then, a later call tries again).
    InstanceCacheEntry* Acquire(const InstanceRequest& request, InstanceBuilder& builder);
    // Clears the caller's pointer and lowers the use count; the last holder destroys the entry.
    // A null pointer (a second release through the same pointer) does nothing.
    void Release(InstanceCacheEntry** entry);

    uint32_t EntryCount();
    uint32_t PendingCount();
    // Tests: build under the table lock as if no pending record could be had.
    void SetDirectModeForTesting(bool direct) { m_direct = direct; }

private:
    struct PendingRecord;
    InstanceCacheEntry* AcquireDirect(const InstanceRequest& request, InstanceBuilder& builder);

    WordLock m_lock;
    ShapeKeyMapOf<InstanceRequest> m_entries;
    ShapeKeyMapOf<InstanceRequest> m_pending;
    BlockPool m_pendingPool;
    PositionQuantizer m_quantizer;
    Allocator* m_heap = nullptr;
    bool m_direct = false;
};
