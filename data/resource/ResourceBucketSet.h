#pragma once
// ResourceBucketSet: 512 buckets of (path hash -> Resource) with a reader/writer lock each,
// chosen by the low 9 bits of the hash; equal hashes keep their insertion order. The manager
// keeps five: the live resources, three pending priorities and the main-thread completions.
// Callers take the bucket's lock around every use of its map; the count is atomic.
#include "host/sync/ReaderWriterLock.h"

#include <atomic>
#include <cstdint>
#include <map>

class Resource;

class ResourceBucketSet
{
public:
    static constexpr uint32_t kBucketCount = 512;
    static uint32_t BucketOf(uint32_t hash) { return hash & (kBucketCount - 1); }

    struct Bucket
    {
        host::ReaderWriterLock lock;
        std::multimap<uint32_t, Resource*> entries;
    };

    Bucket& At(uint32_t bucket) { return m_buckets[bucket]; }
    Bucket& ForHash(uint32_t hash) { return m_buckets[BucketOf(hash)]; }

    // Lock held by the caller for these three.
    void Insert(Bucket& bucket, uint32_t hash, Resource* resource);
    bool Remove(Bucket& bucket, uint32_t hash, Resource* resource);
    bool Contains(Bucket& bucket, uint32_t hash, Resource* resource);

    uint32_t Count() const { return m_count.load(std::memory_order_acquire); }
    void AddToCount(int32_t delta) { m_count.fetch_add(static_cast<uint32_t>(delta), std::memory_order_acq_rel); }

private:
    Bucket m_buckets[kBucketCount];
    std::atomic<uint32_t> m_count{0};
};
