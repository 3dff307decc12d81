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

LoadQueue::LoadQueue() : m_slots(new std::atomic<Resource*>[kCapacity]) {}

void LoadQueue::Push(Resource* resource)
{
    uint32_t round = 0;
    uint32_t i;
    uint32_t next;
    for (;;) {
        i = m_reservedWrite.load(std::memory_order_acquire);
        next = (i + 1) % kCapacity;
        if (next == m_committedRead.load(std::memory_order_acquire)) {
            SpinPause(round);
            continue;
        }
        if (m_reservedWrite.compare_exchange_weak(i, next, std::memory_order_acq_rel))
            break;
    }
    m_slots[i].store(resource, std::memory_order_release);
    round = 0;
    for (;;) {
        uint32_t expected = i;
        if (m_committedWrite.compare_exchange_weak(expected, next, std::memory_order_acq_rel))
            break;
        SpinPause(round);
    }
}

Resource* LoadQueue::Pop()
{
    uint32_t i;
    uint32_t next;
    for (;;) {
        i = m_reservedRead.load(std::memory_order_acquire);
        if (i == m_committedWrite.load(std::memory_order_acquire))
            return nullptr;
        next = (i + 1) % kCapacity;
        if (m_reservedRead.compare_exchange_weak(i, next, std::memory_order_acq_rel))
            break;
    }
    Resource* resource = m_slots[i].load(std::memory_order_acquire);
    uint32_t round = 0;
    for (;;) {
        uint32_t expected = i;
        if (m_committedRead.compare_exchange_weak(expected, next, std::memory_order_acq_rel))
            break;
        SpinPause(round);
    }
    return resource;
}

bool LoadQueue::IsEmpty() const
{
    return m_reservedRead.load(std::memory_order_acquire) == m_committedWrite.load(std::memory_order_acquire);
}
