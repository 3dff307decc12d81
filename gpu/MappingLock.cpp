#include "gpu/MappingLock.h"

bool TryTakeMappingLock(std::atomic<int32_t>& word, uint32_t mode)
{
    if (mode == kMapWrite) {
        int32_t idle = 1;
        return word.compare_exchange_strong(idle, 0, std::memory_order_acquire);
    }
    if (mode != kMapRead)
        return false;
    int32_t value = word.load(std::memory_order_relaxed);
    for (;;) {
        if (value == 0)
            return false;
        if (word.compare_exchange_weak(value, value + 1, std::memory_order_acquire))
            return true;
    }
}

int32_t ReleaseMappingLock(std::atomic<int32_t>& word)
{
    int32_t value = word.load(std::memory_order_relaxed);
    if (value == 1)
        return 1;
    if (value == 0)
        return word.fetch_add(1, std::memory_order_release);
    for (;;) {
        if (value == 1 || value == 0)
            return value;
        if (word.compare_exchange_weak(value, value - 1, std::memory_order_release))
            return value;
    }
}
