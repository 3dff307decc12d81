#pragma once
// GpuWorkerThread: the GPU device layer's worker thread. Other threads post work items to its
// queue of 256 entries and wake it; it runs them in order until it is asked to stop. The device
// creates and starts it, stops it at shutdown (RequestStop, then Wake) and destroys it, whose
// join then finds the thread finished. Post and Wake from any thread.
#include "host/sync/Event.h"
#include "platform/jobs/Thread.h"

#include <cstdint>
#include <mutex>

struct GpuWorkItem {
    void (*function)(void* argument) = nullptr;
    void* argument = nullptr;
};

// A bounded ring of work items; not locked itself (the thread's lock guards it).
class GpuWorkQueue {
public:
    static constexpr uint32_t kCapacity = 256;
    virtual ~GpuWorkQueue() = default;
    bool Push(const GpuWorkItem& item);
    bool Pop(GpuWorkItem* item);
    uint32_t Count() const { return m_count; }

private:
    GpuWorkItem m_items[kCapacity];
    uint32_t m_head = 0;
    uint32_t m_count = 0;
};

class GpuWorkerThread final : public Thread {
public:
    GpuWorkerThread();
    ~GpuWorkerThread() override;

    // Queues an item; false when the queue is full.
    bool Post(void (*function)(void*), void* argument);
    void Wake() { m_wake.Set(); }
    // Runs what is queued on the calling thread (shutdown drains the queue this way).
    uint32_t Drain();
    // Set each time the thread has run out of work.
    host::Event& IdleEvent() { return m_idle; }

    void Run() override;

private:
    GpuWorkQueue m_queue;
    host::Event m_wake{false, false};
    std::mutex m_lock;
    host::Event m_idle{false, false};
};
