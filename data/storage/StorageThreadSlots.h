#pragma once
// StorageThreadSlots: tells the threads that read through the storage queues apart. Each thread
// that asks gets the next of 256 one-byte slots for the rest of its life (the resource read
// requests keep per-thread marks in them); the 257th thread gets none and 0x96050019 is
// reported. One table, created beside the DirectStorage manager. Thread-safe.
#include "platform/core/Result.h"

#include <atomic>
#include <cstdint>

class StorageThreadSlots {
public:
    static constexpr uint32_t kSlotCount = 256;

    // 0x96020000 when the table exists already.
    static Result Create();
    static void Destroy();
    static StorageThreadSlots* Get();

    // The calling thread's slot; null (reported) once every slot is taken.
    uint8_t* SlotOfThisThread();
    uint32_t SlotsTaken() const { return m_count.load(std::memory_order_acquire); }

private:
    StorageThreadSlots() = default;
    uint8_t m_slots[kSlotCount] = {};
    std::atomic<uint32_t> m_count{0};
    uint32_t m_generation = 0;  // a table made later never hands out an earlier table's slots
};
