#include "data/resource/LoaderThreads.h"

LoaderThreads::LoaderThreads(uint32_t count, Body body, HasWork hasWork)
    : m_body(std::move(body)), m_hasWork(std::move(hasWork))
{
    for (uint32_t i = 0; i < count; ++i)
        m_slots.push_back(std::make_unique<Slot>());
    for (uint32_t i = 0; i < count; ++i)
        m_threads.emplace_back([this, i] { Run(i); });
}

LoaderThreads::~LoaderThreads()
{
    Stop();
}

void LoaderThreads::Run(uint32_t index)
{
    Slot& slot = *m_slots[index];
    for (;;) {
        slot.idle.store(true, std::memory_order_seq_cst);
        // Work queued between the body's last look and the idle flag would otherwise wait for
        // the next wake-up.
        if (!m_hasWork() && !m_stop.load(std::memory_order_acquire))
            slot.wake.Wait();
        slot.idle.store(false, std::memory_order_seq_cst);
        if (m_stop.load(std::memory_order_acquire))
            return;
        m_body(index);
    }
}

void LoaderThreads::WakeIdle()
{
    for (auto& slot : m_slots)
        if (slot->idle.load(std::memory_order_seq_cst))
            slot->wake.Set();
}

void LoaderThreads::Stop()
{
    m_stop.store(true, std::memory_order_release);
    for (auto& slot : m_slots)
        slot->wake.Set();
    for (auto& thread : m_threads)
        if (thread.joinable())
            thread.join();
    m_threads.clear();
}
