#pragma once
// ShapeTagMap: the map a collision-resource compound carries from the 8-bit keys of its
// children's user data to their CollisionFilterWords, kept in the compound's property bag under
// kShapeTagMapProperty. Two parallel arrays on inline storage of 11 entries that grow through
// the physics kit allocator. Reference counted; built by one thread, then read-only.
#include "host/kit/kit_runtime.h"
#include "physics/CollisionFilter.h"

#include <cstdint>

class Allocator;

// Property keys of the physics layer on kit shapes.
constexpr uint32_t kShapeTagMapProperty = 1;
// Set (to 1) by the collision resource on its compounds.
constexpr uint32_t kCollisionResourceMarkerProperty = 2;
// The instance-cache entry of a shared collision-resource instance (its address).
constexpr uint32_t kInstanceCacheEntryProperty = 3;

class ShapeTagMap final : public kit::RefCounted {
public:
    static constexpr uint32_t kInlineCapacity = 11;

    ShapeTagMap() = default;

    // True when the key was added or is present with an equal value; false when it is present
    // with another value (kept) or the arrays cannot grow.
    bool Insert(uint8_t key, CollisionFilterWord value);
    // First match, linear search.
    bool Find(uint32_t key, CollisionFilterWord* value) const;
    uint32_t Count() const { return m_count; }
    uint32_t Capacity() const { return m_capacity; }
    bool IsInline() const { return m_keys == m_inlineKeys; }

private:
    ~ShapeTagMap() override;
    bool Grow(uint32_t needed);

    Allocator* m_heap = nullptr;  // of the grown arrays
    uint8_t* m_keys = m_inlineKeys;
    CollisionFilterWord* m_values = m_inlineValues;
    uint32_t m_count = 0;
    uint32_t m_capacity = kInlineCapacity;
    uint8_t m_inlineKeys[kInlineCapacity] = {};
    CollisionFilterWord m_inlineValues[kInlineCapacity] = {};
};
