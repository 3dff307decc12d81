#pragma once
// BodyKeyMap: one world's bodies of a body registry: an array of entries {key, kit body id,
// in-world byte} and an open-addressing index from key to entry (linear probing, doubled
// before the load passes two thirds). Removing an entry moves the last one into its place, so
// entry order is not stable. Storage comes from the allocator given at construction. Not
// locked: its registry's caller holds the world's lock.
#include "physics/BodyOwnerRecord.h"

#include <cstdint>

class Allocator;

struct BodyEntry {
    BodyKey key = 0;
    int64_t body = -1;
    uint8_t inWorld = 0;
};

class BodyKeyMap {
public:
    explicit BodyKeyMap(Allocator* allocator) : m_allocator(allocator) {}
    ~BodyKeyMap();
    BodyKeyMap(const BodyKeyMap&) = delete;
    BodyKeyMap& operator=(const BodyKeyMap&) = delete;

    // The entry index of a key, or -1.
    int32_t IndexOf(BodyKey key) const;
    // False when the key is present or no memory can be had.
    bool Insert(const BodyEntry& entry);
    // False when the key is absent.
    bool Remove(BodyKey key);

    int32_t Count() const { return m_count; }
    BodyEntry& At(int32_t index) { return m_entries[index]; }
    const BodyEntry& At(int32_t index) const { return m_entries[index]; }

private:
    struct Slot {
        uint32_t hash;
        int32_t index;  // -1: free
    };
    static uint32_t HashOf(BodyKey key);
    int32_t SlotOf(BodyKey key) const;
    bool GrowSlots();
    bool GrowEntries();
    void Reindex();

    Allocator* m_allocator;
    BodyEntry* m_entries = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    Slot* m_slots = nullptr;
    uint32_t m_slotCount = 0;
};
