#include "platform/core/MemorySavingMode.h"

#include <atomic>

namespace {
std::atomic<int32_t> g_memorySavingMode{0};
}

bool IsMemorySavingMode()
{
    return g_memorySavingMode.load(std::memory_order_acquire) != 0;
}

int32_t ExchangeMemorySavingMode(int32_t value)
{
    return g_memorySavingMode.exchange(value, std::memory_order_acq_rel);
}
