#include "physics/InstanceCache.h"

#include "host/kit/kit_shape.h"
#include "physics/ShapeTagMap.h"
#include "platform/memory/AllocationCalls.h"

#include <new>
#include <vector>

struct InstanceCache::PendingRecord {
    WordLock lock;
    int32_t waiters = 0;
    InstanceCacheEntry* result = nullptr;
    InstanceRequest request;
};

InstanceCacheEntry* InstanceCacheEntry::Create(const InstanceRequest& request, InstanceBuilder& builder,
                                               Allocator* heap)
{
    auto* entry = NewWith<InstanceCacheEntry>(heap, 16);
    if (entry == nullptr)
        return nullptr;
    entry->request = request;
    entry->instance = builder.BuildInstance(request);
    if (entry->instance == nullptr) {
        DeleteWith(entry, heap);
        return nullptr;
    }
    entry->instance->SetProperty(kInstanceCacheEntryProperty, reinterpret_cast<uintptr_t>(entry));
    return entry;
}

void InstanceCacheEntry::Destroy(InstanceCacheEntry* entry, Allocator* heap)
{
    if (entry->instance != nullptr) {
        entry->instance->SetProperty(kInstanceCacheEntryProperty, 0);
        entry->instance->RemoveReference();
    }
    DeleteWith(entry, heap);
}

InstanceCache::InstanceCache()
{
    const float minimum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float extent[4] = {100.0f, 100.0f, 100.0f, 0.0f};
    m_quantizer.SetUp(minimum, extent);
}

bool InstanceCache::Start(Allocator* heap)
{
    if (m_heap != nullptr || heap == nullptr)
        return false;
    static_assert(sizeof(PendingRecord) <= kPendingRecordSize, "a pending record fits its block");
    if (!m_entries.Init(heap, kEntryBuckets) || !m_pending.Init(heap, kPendingBuckets) ||
        !m_pendingPool.Init(kPendingRecordSize, kPendingRecordsPerChunk, 16, heap)) {
        m_entries.Destroy();
        m_pending.Destroy();
        m_pendingPool.Reset();
        return false;
    }
    m_heap = heap;
    return true;
}

void InstanceCache::Stop()
{
    if (m_heap == nullptr)
        return;
    std::vector<InstanceCacheEntry*> all;
    {
        WordLockScope hold(m_lock);
        m_entries.ForEach([&](const InstanceRequest*, void* value) { all.push_back(static_cast<InstanceCacheEntry*>(value)); });
        m_entries.Clear();
    }
    for (InstanceCacheEntry* entry : all)
        InstanceCacheEntry::Destroy(entry, m_heap);
    m_entries.Destroy();
    m_pending.Destroy();
    m_pendingPool.Reset();
    m_heap = nullptr;
}

InstanceCacheEntry* InstanceCache::AcquireDirect(const InstanceRequest& request, InstanceBuilder& builder)
{
    // Called with the table lock held.
    InstanceCacheEntry* entry = InstanceCacheEntry::Create(request, builder, m_heap);
    if (entry == nullptr)
        return nullptr;
    if (!m_entries.Insert(&entry->request, entry, m_quantizer)) {
        // Without room in the map the instance is the caller's alone: nothing is cached.
        InstanceCacheEntry::Destroy(entry, m_heap);
        return nullptr;
    }
    ++entry->useCount;
    return entry;
}

InstanceCacheEntry* InstanceCache::Acquire(const InstanceRequest& request, InstanceBuilder& builder)
{
    if (m_heap == nullptr)
        return nullptr;
    m_lock.Lock();
    if (auto* found = static_cast<InstanceCacheEntry*>(m_entries.Find(request, m_quantizer))) {
        ++found->useCount;
        m_lock.Unlock();
        return found;
    }
    auto* record = m_direct ? nullptr : static_cast<PendingRecord*>(m_pending.Find(request, m_quantizer));
    if (record == nullptr && !m_direct) {
        void* block = m_pendingPool.Allocate();
        if (block != nullptr) {
            record = ::new (block) PendingRecord();
            record->request = request;
            if (!m_pending.Insert(&record->request, record, m_quantizer)) {
                record->~PendingRecord();
                m_pendingPool.Free(block);
                record = nullptr;
            }
        }
    }
    if (record == nullptr) {
        InstanceCacheEntry* entry = AcquireDirect(request, builder);
        m_lock.Unlock();
        return entry;
    }
    ++record->waiters;
    m_lock.Unlock();

    record->lock.Lock();
    InstanceCacheEntry* entry = record->result;
    const bool built = entry == nullptr;
    if (built)
        entry = InstanceCacheEntry::Create(record->request, builder, m_heap);

    m_lock.Lock();
    if (entry != nullptr) {
        ++entry->useCount;
        if (built) {
            if (m_entries.Insert(&entry->request, entry, m_quantizer)) {
                ++entry->useCount;  // the record's hold
                record->result = entry;
            } else {
                // No room in the map: the builder keeps an uncached entry of its own.
                --entry->useCount;
                InstanceCacheEntry::Destroy(entry, m_heap);
                entry = nullptr;
            }
        }
    }
    record->lock.Unlock();
    if (--record->waiters == 0) {
        m_pending.Remove(record->request, m_quantizer);
        // Only a record that got a result holds a use of it: a failed build left nothing to
        // drop, and lowering a null entry's count would touch no entry at all.
        InstanceCacheEntry* held = record->result;
        record->~PendingRecord();
        m_pendingPool.Free(record);
        if (held != nullptr)
            --held->useCount;
    }
    m_lock.Unlock();
    return entry;
}

void InstanceCache::Release(InstanceCacheEntry** entry)
{
    if (entry == nullptr || *entry == nullptr)
        return;
    InstanceCacheEntry* taken = *entry;
    *entry = nullptr;
    bool last = false;
    {
        WordLockScope hold(m_lock);
        last = taken->useCount == 1;
        --taken->useCount;
        if (last)
            m_entries.Remove(taken->request, m_quantizer);
    }
    if (last)
        InstanceCacheEntry::Destroy(taken, m_heap);
}

uint32_t InstanceCache::EntryCount()
{
    WordLockScope hold(m_lock);
    return m_entries.Count();
}

uint32_t InstanceCache::PendingCount()
{
    WordLockScope hold(m_lock);
    return m_pending.Count();
}
