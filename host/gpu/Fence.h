#pragma once
// Fence: a 64-bit value the queues (Signal items) and the CPU (Signal) raise. Waiters are queue
// Wait items, events set once the value is reached, and CPU threads blocked in
// SetEventOnCompletion with no event.
#include "host/gpu/DeviceObject.h"
#include "host/gpu/GpuTypes.h"

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace host {
class Event;
}

namespace host::gpu {

class Fence : public DeviceObject {
public:
    Fence(Device* device, uint64_t initialValue) : DeviceObject(device), m_completed(initialValue) {}

    uint64_t GetCompletedValue() const { return m_completed.load(std::memory_order_acquire); }
    // Raises the value from the CPU.
    HResult Signal(uint64_t value);
    // Sets `event` once the value reaches `value`; without an event, blocks until then.
    HResult SetEventOnCompletion(uint64_t value, host::Event* event);

    // Scheduler side, under its lock: sets the value and fires the events it reached.
    void CompleteLocked(uint64_t value);
    void AddEventLocked(uint64_t value, host::Event* event);

private:
    std::atomic<uint64_t> m_completed;
    std::vector<std::pair<uint64_t, host::Event*>> m_events;
};

}  // namespace host::gpu
