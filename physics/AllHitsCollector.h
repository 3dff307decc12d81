#pragma once
// QueryHitArray: kit hits in storage from an allocator (the physics query allocator when none
// is given); grows by doubling. AllHitsCollector: a kit collector that keeps every hit it is
// given, in arrival order. Both belong to one thread.
#include "host/kit/kit_query.h"

#include <cstdint>

class Allocator;

class QueryHitArray {
public:
    explicit QueryHitArray(Allocator* allocator = nullptr);
    ~QueryHitArray();
    QueryHitArray(const QueryHitArray&) = delete;
    QueryHitArray& operator=(const QueryHitArray&) = delete;

    // False without allocator or memory (the array is unchanged).
    bool Reserve(int32_t capacity);
    bool Append(const kit::QueryHit& hit);
    void Clear() { m_size = 0; }
    // Keeps the first `size` hits.
    void Truncate(int32_t size) { m_size = size < m_size ? (size < 0 ? 0 : size) : m_size; }
    int32_t Size() const { return m_size; }
    int32_t Capacity() const { return m_capacity; }
    const kit::QueryHit& operator[](int32_t i) const { return m_hits[i]; }
    kit::QueryHit& operator[](int32_t i) { return m_hits[i]; }

private:
    Allocator* m_allocator = nullptr;
    kit::QueryHit* m_hits = nullptr;
    int32_t m_size = 0;
    int32_t m_capacity = 0;
};

class AllHitsCollector final : public kit::HitCollector {
public:
    static constexpr uint32_t kHintKeepsAll = 0x40;

    explicit AllHitsCollector(Allocator* allocator = nullptr) : m_hits(allocator) { hints = kHintKeepsAll; }
    // Appends; the count follows the array (a hit that finds no memory is lost).
    void AddHit(const kit::QueryHit& hit) override;
    void Reset() override;
    const QueryHitArray& Hits() const { return m_hits; }
    QueryHitArray& Hits() { return m_hits; }

private:
    QueryHitArray m_hits;
};
