#include "platform/jobs/WakeEventSet.h"

#include <new>

#include "platform/jobs/JobMemory.h"

bool WakeEventSet::Create(uint32_t count) {
    Destroy();
    if (count == 0) {
        return true;
    }
    void* memory = AllocateJobMemory(sizeof(Flag) * count, alignof(Flag));
    if (memory == nullptr) {
        return false;
    }
    m_flags = static_cast<Flag*>(memory);
    for (uint32_t i = 0; i < count; ++i) {
        ::new (&m_flags[i]) Flag();
    }
    m_count = count;
    return true;
}

void WakeEventSet::Destroy() {
    if (m_flags == nullptr) {
        return;
    }
    for (uint32_t i = m_count; i > 0; --i) {
        m_flags[i - 1].~Flag();
    }
    FreeJobMemory(m_flags, sizeof(Flag) * m_count, alignof(Flag));
    m_flags = nullptr;
    m_count = 0;
}

void WakeEventSet::Set(uint32_t index) {
    std::atomic<uint32_t>& flag = m_flags[index].value;
    // Only the setter that raises the flag wakes the sleeper; the wake itself makes no system
    // call when nobody waits on the flag.
    if (flag.exchange(1, std::memory_order_release) == 0) {
        flag.notify_one();
    }
}

void WakeEventSet::Wait(uint32_t index) {
    std::atomic<uint32_t>& flag = m_flags[index].value;
    while (flag.exchange(0, std::memory_order_acquire) == 0) {
        flag.wait(0, std::memory_order_relaxed);
    }
}
