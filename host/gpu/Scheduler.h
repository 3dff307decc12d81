#pragma once
// Scheduler: runs the items of a device's queues. Each queue's items run in order, an item once
// its waits are met; queues are visited in creation order, so a run is deterministic.
//
// Immediate mode (the default) runs whatever can run inside the call that made it runnable. Lag
// mode runs items on the scheduler's own thread after a delay, so work the CPU did not wait for is
// visibly not done yet. One lock guards the queues, fences' events and resource use counts.
#include "host/gpu/CommandQueue.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace host {
class Event;
}

namespace host::gpu {

class Device;
class Fence;

class Scheduler {
public:
    explicit Scheduler(Device& device);
    ~Scheduler();

    std::mutex& Mutex() { return m_mutex; }
    // A zero lag returns to immediate mode (after the lag thread ran what it could).
    void SetLag(std::chrono::microseconds lag);
    bool InLagMode() const { return m_lagThread.joinable(); }

    void AddQueue(CommandQueue* queue);
    // Runs what the queue can still run; items that can never run are dropped.
    void RemoveQueue(CommandQueue* queue);
    void Submit(CommandQueue* queue, QueueItem&& item);

    void SignalFromCpu(Fence* fence, uint64_t value);
    // Blocks until the fence reaches `value`; false (reported) when it does not within the
    // device's wait limit.
    bool WaitForFence(Fence* fence, uint64_t value);
    void AddFenceEvent(Fence* fence, uint64_t value, host::Event* event);
    // Waits until no item can run any more; true when every queue is empty.
    bool WaitIdle();

    static constexpr std::chrono::seconds kWaitLimit{10};

private:
    bool IsRunnableLocked(const QueueItem& item) const;
    // Runs runnable items until none is left (immediate mode).
    void PumpLocked();
    void RunLocked(CommandQueue* queue, QueueItem& item);
    bool AnyRunnableLocked(CommandQueue** queue) const;
    bool AllEmptyLocked() const;
    void LagThreadMain();
    void StopLagThread();

    Device& m_device;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<CommandQueue*> m_queues;
    std::thread m_lagThread;
    std::chrono::microseconds m_lag{0};
    bool m_stop = false;
    bool m_running = false;
};

}  // namespace host::gpu
