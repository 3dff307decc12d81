#pragma once
// NodeIdMap: the node objects of a built model set by node id. A hash map whose hash is the
// 64-bit FNV-1a of the id's four bytes, whose bucket count is a power of two (8 at first, raised
// so that the load stays at most one half), and whose entries sit on one linked list with each
// bucket's entries next to each other (a bucket keeps its first and last entry). The entries come
// from one block that Reserve sizes in advance, so a build that reserves its node count inserts
// without allocating; an insert past the block grows it to twice the size. Owned by its
// ModelSetComponent (or by a prepared build until a component takes it over). Not locked.
#include <cstdint>

class ModelSetNode;

class NodeIdMap {
public:
    static constexpr uint32_t kInitialBuckets = 8;
    static constexpr uint32_t kNone = 0xffffffffu;

    NodeIdMap();
    ~NodeIdMap();
    NodeIdMap(const NodeIdMap&) = delete;
    NodeIdMap& operator=(const NodeIdMap&) = delete;

    static uint64_t Hash(int32_t id)
    {
        const auto bits = static_cast<uint32_t>(id);
        uint64_t hash = 0xcbf29ce484222325ull;
        hash = (hash ^ (bits & 0xff)) * 0x100000001b3ull;
        hash = (hash ^ ((bits >> 8) & 0xff)) * 0x100000001b3ull;
        hash = (hash ^ ((bits >> 16) & 0xff)) * 0x100000001b3ull;
        return (hash ^ (bits >> 24)) * 0x100000001b3ull;
    }

    // Room for `count` entries (the entries held so far are kept); false when memory lacks.
    bool Reserve(uint32_t count);
    // Maps the id to the node (an id already held gets the new node); false when memory lacks.
    bool Insert(int32_t id, ModelSetNode* node);
    ModelSetNode* Find(int32_t id) const
    {
        const uint32_t at = FindEntry(id, Hash(id));
        return at != kNone ? m_entries[at].node : nullptr;
    }
    // Forgets every entry; the block and the buckets stay.
    void Clear();

    uint32_t Size() const { return m_size; }
    uint32_t Capacity() const { return m_capacity; }
    uint32_t BucketCount() const { return m_bucketCount; }
    // Calls f(id, node) for every entry in list order.
    template <class F>
    void ForEach(F&& f) const
    {
        for (uint32_t i = m_head; i != kNone; i = m_entries[i].next) {
            f(m_entries[i].id, m_entries[i].node);
        }
    }

private:
    // 16 bytes: entries are never removed one by one, so the list needs no back links.
    struct Entry {
        int32_t id;
        uint32_t next;
        ModelSetNode* node;
    };
    struct Bucket {
        uint32_t first = kNone;
        uint32_t last = kNone;
    };

    uint32_t FindEntry(int32_t id, uint64_t hash) const
    {
        if (m_bucketCount == 0) {
            return kNone;
        }
        const Bucket& b = m_buckets[hash & (m_bucketCount - 1)];
        for (uint32_t at = b.first; at != kNone; at = m_entries[at].next) {
            if (m_entries[at].id == id) {
                return at;
            }
            if (at == b.last) {
                break;
            }
        }
        return kNone;
    }
    bool Rehash(uint32_t bucketCount);
    void Link(uint32_t entry, uint32_t bucket);

    Entry* m_entries = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_size = 0;
    Bucket* m_buckets = nullptr;
    uint32_t m_bucketCount = 0;
    uint32_t m_head = kNone;
    uint32_t m_tail = kNone;
};
