#pragma once
// LoaderThreads: the resource loader threads. Each waits on its own auto-reset event; when
// woken it runs the manager's loader body with its index and goes back to waiting when the
// body returns. Stopping is cooperative: a stop flag, a wake, then a join.
#include "host/sync/Event.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class LoaderThreads
{
public:
    using Body = std::function<void(uint32_t index)>;
    using HasWork = std::function<bool()>;

    LoaderThreads(uint32_t count, Body body, HasWork hasWork);
    ~LoaderThreads();

    // Signals every thread whose idle flag is set.
    void WakeIdle();
    void Stop();
    uint32_t Count() const { return static_cast<uint32_t>(m_threads.size()); }

private:
    struct Slot
    {
        host::Event wake{false, false};
        std::atomic<bool> idle{false};
    };
    void Run(uint32_t index);

    Body m_body;
    HasWork m_hasWork;
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_stop{false};
};
