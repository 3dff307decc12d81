#pragma once
// CommandQueue: a direct, compute or copy queue. ExecuteCommandLists, Signal and Wait become
// items of the queue that the device's Scheduler runs in order, each once its waits are met.
#include "host/gpu/DeviceObject.h"
#include "host/gpu/GpuTypes.h"
#include "host/gpu/RecordedCommand.h"

#include <cstdint>
#include <deque>

namespace host::gpu {

class CommandList;
class Fence;

struct QueueItem {
    enum class Kind : uint8_t { kExecute, kSignal, kWait };
    Kind kind = Kind::kExecute;
    RecordedBatch batch;
    Fence* fence = nullptr;  // holds a reference while queued
    uint64_t value = 0;
};

class CommandQueue : public DeviceObject {
public:
    CommandQueue(Device* device, const CommandQueueDesc& desc);
    ~CommandQueue() override;

    const CommandQueueDesc& GetDesc() const { return m_desc; }
    void ExecuteCommandLists(uint32_t count, CommandList* const* lists);
    HResult Signal(Fence* fence, uint64_t value);
    HResult Wait(Fence* fence, uint64_t value);
    HResult GetTimestampFrequency(uint64_t* frequency) const;

    // The scheduler's: items not yet run, under its lock.
    std::deque<QueueItem>& PendingLocked() { return m_pending; }

private:
    HResult SubmitFenceItem(QueueItem::Kind kind, Fence* fence, uint64_t value);

    CommandQueueDesc m_desc;
    std::deque<QueueItem> m_pending;
};

}  // namespace host::gpu
