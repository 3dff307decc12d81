#include "data/resource/LoadQueue.h"

#include <thread>

void SpinPause(uint32_t& round)
{
    if (round < 8) {
        for (uint32_t i = 0; i < (1u << round); ++i)
            __builtin_ia32_pause();
        ++round;
    } else {
        std::this_thread::yield();
        round = 0;
    }
}

LoadQueue::LoadQueue() : m_slots(new Slot[kCapacity])
{
    for (uint32_t i = 0; i < kCapacity; ++i) {
        m_slots[i].sequence.store(i, std::memory_order_relaxed);
        m_slots[i].resource = nullptr;
    }
}

void LoadQueue::Push(Resource* resource)
{
    uint32_t round = 0;
    uint64_t position = m_write.load(std::memory_order_relaxed);
    for (;;) {
        Slot& slot = m_slots[position % kCapacity];
        const uint64_t sequence = slot.sequence.load(std::memory_order_acquire);
        if (sequence == position) {
            if (m_write.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                slot.resource = resource;
                slot.sequence.store(position + 1, std::memory_order_release);
                return;
            }
        } else if (sequence < position) {
            SpinPause(round);  // full: wait for a popper
            position = m_write.load(std::memory_order_relaxed);
        } else {
            position = m_write.load(std::memory_order_relaxed);
        }
    }
}

Resource* LoadQueue::Pop()
{
    uint64_t position = m_read.load(std::memory_order_relaxed);
    for (;;) {
        Slot& slot = m_slots[position % kCapacity];
        const uint64_t sequence = slot.sequence.load(std::memory_order_acquire);
        if (sequence == position + 1) {
            if (m_read.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                Resource* resource = slot.resource;
                slot.sequence.store(position + kCapacity, std::memory_order_release);
                return resource;
            }
        } else if (sequence < position + 1) {
            return nullptr;  // empty
        } else {
            position = m_read.load(std::memory_order_relaxed);
        }
    }
}

bool LoadQueue::IsEmpty() const
{
    return m_read.load(std::memory_order_acquire) >= m_write.load(std::memory_order_acquire);
}
