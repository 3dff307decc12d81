#pragma once
// PhysicsCallbackList: a growable list of PhysicsCallback records over the physics world-system
// heap, with room for 64 records from the start. Entries are added and removed on one thread
// while the list does not run; running threads take entries by the list's atomic next index.
#include "physics/PhysicsJob.h"

#include <atomic>
#include <cstdint>

class Allocator;

class PhysicsCallbackList {
public:
    static constexpr uint32_t kInitialCapacity = 64;

    PhysicsCallbackList() = default;
    ~PhysicsCallbackList() { Release(); }
    PhysicsCallbackList(const PhysicsCallbackList&) = delete;
    PhysicsCallbackList& operator=(const PhysicsCallbackList&) = delete;

    // Storage for 64 records from `heap`; false when it cannot be had.
    bool Init(Allocator* heap);
    void Release();
    // False when the list cannot grow.
    bool Add(const PhysicsCallback& callback);
    // Removes the first record with the same user data and the same first 8 argument bytes;
    // the last record takes its place.
    void Remove(const PhysicsCallback& callback);

    uint32_t Size() const { return m_size; }
    const PhysicsCallback& At(uint32_t i) const { return m_records[i]; }

    void ResetNext() { m_next.store(0, std::memory_order_release); }
    // The next entry not yet taken since the last reset, or null.
    const PhysicsCallback* TakeNext()
    {
        const uint64_t i = m_next.fetch_add(1, std::memory_order_acq_rel);
        return i < m_size ? &m_records[i] : nullptr;
    }

private:
    Allocator* m_heap = nullptr;
    PhysicsCallback* m_records = nullptr;
    uint32_t m_size = 0;
    uint32_t m_capacity = 0;
    std::atomic<uint64_t> m_next{0};
};
