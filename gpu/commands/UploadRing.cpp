#include "gpu/commands/UploadRing.h"

uint8_t* TakeUploadRing(const UploadRing& ring, uint32_t bytes)
{
    if (ring.position == nullptr || *ring.base == nullptr || *ring.size == 0)
        return ring.overflow != nullptr ? ring.overflow(ring.overflowContext, bytes) : nullptr;
    const uint32_t size = *ring.size;
    for (;;) {
        const uint32_t old = ring.position->fetch_add(bytes, std::memory_order_relaxed);
        const uint32_t current = ring.startMarks[*ring.currentMark & 1];
        uint64_t limit = ring.startMarks[(*ring.currentMark + 1) & 1];
        if (limit <= current)
            limit += size;
        if (uint64_t{old} + bytes > limit) {
            // Full for this frame: give the bytes back and go beyond the ring.
            ring.position->fetch_sub(bytes, std::memory_order_relaxed);
            return ring.overflow != nullptr ? ring.overflow(ring.overflowContext, bytes) : nullptr;
        }
        // A range across the ring's end is abandoned; the next take starts past the end, which
        // is the ring's start again (values are used modulo the size from then on).
        if (old < size && uint64_t{old} + bytes > size)
            continue;
        return *ring.base + (old % size);
    }
}
