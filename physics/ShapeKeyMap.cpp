#include "physics/ShapeKeyMap.h"

#include "physics/InstanceRequest.h"

#include "platform/memory/AllocationCalls.h"

#include <cmath>
#include <cstring>

namespace {
constexpr uint32_t kNodesPerChunk = 64;
constexpr uint32_t kNodeAlignment = 64;
}  // namespace

bool ShapeCacheKey::Equals(const ShapeCacheKey& other) const
{
    if (userData != other.userData)
        return false;
    for (int i = 0; i < 7; ++i) {
        if (!(std::fabs(values[i] - other.values[i]) <= kTolerance))
            return false;
    }
    return true;
}

template <class Key>
bool ShapeKeyMapOf<Key>::Init(Allocator* allocator, uint32_t requestedBuckets)
{
    if (m_buckets != nullptr || requestedBuckets == 0 || allocator == nullptr || requestedBuckets > (1u << 30))
        return false;
    uint32_t buckets = 1;
    uint32_t log2 = 0;
    while (buckets < requestedBuckets) {
        buckets <<= 1;
        ++log2;
    }
    auto* array = static_cast<Node**>(AllocateMemory(sizeof(Node*) * buckets, allocator, 16));
    if (array == nullptr)
        return false;
    if (!m_nodes.Init(sizeof(Node), kNodesPerChunk, kNodeAlignment, allocator)) {
        FreeMemory(array, sizeof(Node*) * buckets, allocator);
        return false;
    }
    std::memset(array, 0, sizeof(Node*) * buckets);
    m_buckets = array;
    m_bucketCount = buckets;
    m_shift = 32 - log2;
    m_count = 0;
    m_allocator = allocator;
    return true;
}

template <class Key>
void ShapeKeyMapOf<Key>::Clear()
{
    for (uint32_t b = 0; b < m_bucketCount; ++b) {
        Node* n = m_buckets[b];
        while (n != nullptr) {
            Node* next = n->next;
            m_nodes.Free(n);
            n = next;
        }
        m_buckets[b] = nullptr;
    }
    m_count = 0;
}

template <class Key>
void ShapeKeyMapOf<Key>::Destroy()
{
    if (m_buckets == nullptr)
        return;
    Clear();
    m_nodes.Reset();
    FreeMemory(m_buckets, sizeof(Node*) * m_bucketCount, m_allocator);
    m_buckets = nullptr;
    m_bucketCount = 0;
    m_shift = 0;
    m_count = 0;
    m_allocator = nullptr;
}

template <class Key>
uint32_t ShapeKeyMapOf<Key>::BucketOf(const Key& key, const PositionQuantizer& quantizer) const
{
    const uint32_t h = HashKey64To32(quantizer.MortonKey(key.hashPoint));
    // A shift of 32 (one bucket) would be undefined on 32 bits: that map has one bucket.
    if (m_shift >= 32)
        return 0;
    return static_cast<uint32_t>((h ^ (h >> m_shift)) * 0x9E377A4Bu) >> m_shift;
}

template <class Key>
void* ShapeKeyMapOf<Key>::Find(const Key& key, const PositionQuantizer& quantizer) const
{
    if (m_buckets == nullptr)
        return nullptr;
    for (const Node* n = m_buckets[BucketOf(key, quantizer)]; n != nullptr; n = n->next) {
        for (int s = 0; s < kSlots; ++s) {
            if ((n->occupancy & (1u << s)) != 0 && n->values[s] != nullptr && n->keys[s]->Equals(key))
                return n->values[s];
        }
    }
    return nullptr;
}

template <class Key>
bool ShapeKeyMapOf<Key>::PutInChain(Node* first, const Key* key, void* value)
{
    for (Node* n = first; n != nullptr; n = n->next) {
        for (int s = 0; s < kSlots; ++s) {
            if ((n->occupancy & (1u << s)) == 0) {
                n->keys[s] = key;
                n->values[s] = value;
                n->occupancy = static_cast<uint8_t>(n->occupancy | (1u << s));
                return true;
            }
        }
    }
    return false;
}

template <class Key>
typename ShapeKeyMapOf<Key>::Node* ShapeKeyMapOf<Key>::NewNode()
{
    void* block = m_nodes.Allocate();
    if (block == nullptr)
        return nullptr;
    std::memset(block, 0, sizeof(Node));
    return static_cast<Node*>(block);
}

template <class Key>
bool ShapeKeyMapOf<Key>::Insert(const Key* key, void* value, const PositionQuantizer& quantizer)
{
    if (m_buckets == nullptr || key == nullptr || value == nullptr || Find(*key, quantizer) != nullptr)
        return false;
    Node*& head = m_buckets[BucketOf(*key, quantizer)];
    if (!PutInChain(head, key, value)) {
        Node* node = NewNode();
        if (node == nullptr)
            return false;
        node->next = head;
        head = node;
        PutInChain(node, key, value);
    }
    ++m_count;
    return true;
}

template <class Key>
void* ShapeKeyMapOf<Key>::Remove(const Key& key, const PositionQuantizer& quantizer)
{
    if (m_buckets == nullptr)
        return nullptr;
    Node** link = &m_buckets[BucketOf(key, quantizer)];
    for (Node* n = *link; n != nullptr; link = &n->next, n = n->next) {
        for (int s = 0; s < kSlots; ++s) {
            if ((n->occupancy & (1u << s)) == 0 || n->values[s] == nullptr || !n->keys[s]->Equals(key))
                continue;
            void* value = n->values[s];
            n->keys[s] = nullptr;
            n->values[s] = nullptr;
            n->occupancy = static_cast<uint8_t>(n->occupancy & ~(1u << s));
            if (n->occupancy == 0) {
                *link = n->next;
                m_nodes.Free(n);
            }
            --m_count;
            return value;
        }
    }
    return nullptr;
}

template <class Key>
uint32_t ShapeKeyMapOf<Key>::ChainLength(const Key& key, const PositionQuantizer& quantizer) const
{
    uint32_t length = 0;
    if (m_buckets != nullptr)
        for (const Node* n = m_buckets[BucketOf(key, quantizer)]; n != nullptr; n = n->next)
            ++length;
    return length;
}

template class ShapeKeyMapOf<ShapeCacheKey>;
template class ShapeKeyMapOf<InstanceRequest>;
