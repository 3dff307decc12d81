#pragma once
// PhysicsArray: a growable array of fixed-size entries (8-byte pointers or 16-byte records)
// over an allocator the array holds. Its owner locks it; entries are plain bytes and move when
// the array grows.
#include <cstdint>

class Allocator;

struct PhysicsArray {
    void* buffer = nullptr;
    int32_t size = 0;
    int32_t capacity = 0;
    Allocator* allocator = nullptr;

    // Grows an array of 8-byte entries to `newCapacity` (entries copied, old storage freed);
    // true at once when the capacity suffices; false without allocator or memory.
    bool ReservePointers(int32_t newCapacity) { return Grow(newCapacity, 8); }
    // The same for 16-byte entries.
    bool Reserve(int32_t newCapacity) { return Grow(newCapacity, 16); }
    // Size 0, storage freed (`entrySize` bytes an entry), capacity 0.
    void Reset(uint32_t entrySize);
    // Reset, then the allocator forgotten.
    void Destroy(uint32_t entrySize);

private:
    bool Grow(int32_t newCapacity, uint32_t entrySize);
};
