#pragma once
// ShapeKeyMap: the hash map of a shape cache table, from a shape key to a cached object. Chains
// of 128-byte nodes with seven slots each; the key pointer of a slot points at the key copy kept
// inside the cached object. Keys hash through the Morton key of their hashed point. Not
// locked: its table's WordLock guards it. The map is written once for any key with a
// `hashPoint[3]` and `Equals`: the primitive cache's ShapeCacheKey and the collision resources'
// InstanceRequest (ShapeKeyMap.cpp instantiates both).
#include "physics/BlockPool.h"
#include "physics/PositionQuantizer.h"

#include <cstdint>

class Allocator;

// The key of a cached primitive: its user data and up to seven floats (box: half extents and
// convex radius; sphere: centre and radius; capsule: both ends and radius; unused ones zero),
// and the point the hash is taken of. Two keys are equal when the user data is and every
// float is within kTolerance.
struct ShapeCacheKey {
    static constexpr float kTolerance = 1e-5f;

    uint64_t userData = 0;
    float values[7] = {0, 0, 0, 0, 0, 0, 0};
    float hashPoint[3] = {0, 0, 0};

    bool Equals(const ShapeCacheKey& other) const;
};

template <class Key>
class ShapeKeyMapOf {
public:
    static constexpr int kSlots = 7;

    ShapeKeyMapOf() = default;
    ~ShapeKeyMapOf() { Destroy(); }
    ShapeKeyMapOf(const ShapeKeyMapOf&) = delete;
    ShapeKeyMapOf& operator=(const ShapeKeyMapOf&) = delete;

    // False when the map has buckets already, the count is 0 or no memory can be had. The count
    // is rounded up to a power of two.
    bool Init(Allocator* allocator, uint32_t requestedBuckets);
    // Returns every node to the node pool.
    void Clear();
    // Clear, the node pool reset and the bucket array freed.
    void Destroy();

    void* Find(const Key& key, const PositionQuantizer& quantizer) const;
    // False when an equal key is present or no node can be had.
    bool Insert(const Key* key, void* value, const PositionQuantizer& quantizer);
    // The value removed, or null.
    void* Remove(const Key& key, const PositionQuantizer& quantizer);

    // Calls fn(key, value) for every entry (fn must not change the map).
    template <class Fn>
    void ForEach(Fn&& fn) const
    {
        for (uint32_t b = 0; b < m_bucketCount; ++b)
            for (const Node* n = m_buckets[b]; n != nullptr; n = n->next)
                for (int s = 0; s < kSlots; ++s)
                    if ((n->occupancy & (1u << s)) != 0)
                        fn(n->keys[s], n->values[s]);
    }

    bool IsStarted() const { return m_buckets != nullptr; }
    uint32_t Count() const { return m_count; }
    uint32_t BucketCount() const { return m_bucketCount; }
    uint32_t NodesInUse() const { return m_nodes.InUse(); }
    // Nodes in the chain of the key's bucket.
    uint32_t ChainLength(const Key& key, const PositionQuantizer& quantizer) const;
    uint32_t BucketOf(const Key& key, const PositionQuantizer& quantizer) const;
    // The node pool gives its chunks back (only when no node is in use).
    void ReleaseNodeChunks() { m_nodes.ReleaseChunks(true); }

private:
    struct Node {
        uint8_t occupancy;
        const Key* keys[kSlots];
        void* values[kSlots];
        Node* next;
    };
    static_assert(sizeof(Node) == 128, "bucket nodes are 128 bytes");

    bool PutInChain(Node* first, const Key* key, void* value);
    Node* NewNode();

    uint32_t m_bucketCount = 0;
    Node** m_buckets = nullptr;
    uint32_t m_count = 0;
    uint32_t m_shift = 0;
    BlockPool m_nodes;
    Allocator* m_allocator = nullptr;
};

using ShapeKeyMap = ShapeKeyMapOf<ShapeCacheKey>;
