#include "entity/core/NodeIdMap.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr size_t kEntryAlignment = 32;

}  // namespace

NodeIdMap::NodeIdMap()
{
    m_buckets = new (std::nothrow) Bucket[kInitialBuckets];
    m_bucketCount = m_buckets != nullptr ? kInitialBuckets : 0;
}

NodeIdMap::~NodeIdMap()
{
    std::free(m_entries);
    delete[] m_buckets;
}

bool NodeIdMap::Reserve(uint32_t count)
{
    uint32_t buckets = m_bucketCount != 0 ? m_bucketCount : kInitialBuckets;
    // Twice the entries (a load of at most one half): fewer shared buckets for the walk to pass.
    while (buckets / 2 < count && buckets < 0x80000000u) {
        buckets *= 2;
    }
    if (count > m_capacity) {
        const size_t bytes = (size_t(count) * sizeof(Entry) + kEntryAlignment - 1) / kEntryAlignment * kEntryAlignment;
        auto* entries = static_cast<Entry*>(std::aligned_alloc(kEntryAlignment, bytes));
        if (entries == nullptr) {
            return false;
        }
        if (m_size != 0) {
            std::memcpy(entries, m_entries, sizeof(Entry) * m_size);
        }
        std::free(m_entries);
        m_entries = entries;
        m_capacity = count;
    }
    return buckets == m_bucketCount ? true : Rehash(buckets);
}

bool NodeIdMap::Rehash(uint32_t bucketCount)
{
    auto* buckets = new (std::nothrow) Bucket[bucketCount];
    if (buckets == nullptr) {
        return false;
    }
    delete[] m_buckets;
    m_buckets = buckets;
    m_bucketCount = bucketCount;
    // Entries are relinked in their old list order, bucket by bucket.
    uint32_t at = m_head;
    m_head = m_tail = kNone;
    while (at != kNone) {
        const uint32_t next = m_entries[at].next;
        Link(at, uint32_t(Hash(m_entries[at].id) & (bucketCount - 1)));
        at = next;
    }
    return true;
}

void NodeIdMap::Link(uint32_t entry, uint32_t bucket)
{
    Entry& e = m_entries[entry];
    Bucket& b = m_buckets[bucket];
    if (b.last == kNone) {
        // A new bucket's entries start at the end of the list.
        e.next = kNone;
        if (m_tail != kNone) {
            m_entries[m_tail].next = entry;
        } else {
            m_head = entry;
        }
        m_tail = entry;
        b.first = b.last = entry;
        return;
    }
    Entry& last = m_entries[b.last];
    e.next = last.next;
    if (last.next == kNone) {
        m_tail = entry;
    }
    last.next = entry;
    b.last = entry;
}

bool NodeIdMap::Insert(int32_t id, ModelSetNode* node)
{
    const uint64_t hash = Hash(id);
    const uint32_t existing = FindEntry(id, hash);
    if (existing != kNone) {
        m_entries[existing].node = node;
        return true;
    }
    if (m_size == m_capacity && !Reserve(m_capacity < 8 ? 8 : m_capacity * 2)) {
        return false;
    }
    if (2 * (m_size + 1) > m_bucketCount && !Rehash(m_bucketCount * 2)) {
        return false;
    }
    const uint32_t entry = m_size++;
    m_entries[entry].id = id;
    m_entries[entry].node = node;
    Link(entry, uint32_t(hash & (m_bucketCount - 1)));
    return true;
}

void NodeIdMap::Clear()
{
    for (uint32_t i = 0; i < m_bucketCount; ++i) {
        m_buckets[i] = Bucket{};
    }
    m_size = 0;
    m_head = m_tail = kNone;
}
