#include "gpu/GpuWorkerThread.h"

bool GpuWorkQueue::Push(const GpuWorkItem& item)
{
    if (m_count == kCapacity) {
        return false;
    }
    m_items[(m_head + m_count) % kCapacity] = item;
    ++m_count;
    return true;
}

bool GpuWorkQueue::Pop(GpuWorkItem* item)
{
    if (m_count == 0) {
        return false;
    }
    *item = m_items[m_head];
    m_head = (m_head + 1) % kCapacity;
    --m_count;
    return true;
}

GpuWorkerThread::GpuWorkerThread() = default;

// The members go before the base joins: the owner has stopped the thread first.
GpuWorkerThread::~GpuWorkerThread() = default;

bool GpuWorkerThread::Post(void (*function)(void*), void* argument)
{
    bool queued;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        queued = m_queue.Push({function, argument});
    }
    if (queued) {
        m_wake.Set();
    }
    return queued;
}

uint32_t GpuWorkerThread::Drain()
{
    uint32_t ran = 0;
    while (true) {
        GpuWorkItem item;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (!m_queue.Pop(&item)) {
                return ran;
            }
        }
        if (item.function != nullptr) {
            item.function(item.argument);
        }
        ++ran;
    }
}

void GpuWorkerThread::Run()
{
    while (!IsStopRequested()) {
        m_wake.Wait();
        Drain();
        m_idle.Set();
    }
}
