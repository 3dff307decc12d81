#include "host/gpu/Fence.h"

#include "host/gpu/Device.h"
#include "host/gpu/Scheduler.h"
#include "host/sync/Event.h"

namespace host::gpu {

HResult Fence::Signal(uint64_t value)
{
    GetDevice()->GetScheduler().SignalFromCpu(this, value);
    return kOk;
}

HResult Fence::SetEventOnCompletion(uint64_t value, host::Event* event)
{
    if (event == nullptr)
        return GetDevice()->GetScheduler().WaitForFence(this, value) ? kOk : kFail;
    GetDevice()->GetScheduler().AddFenceEvent(this, value, event);
    return kOk;
}

void Fence::CompleteLocked(uint64_t value)
{
    m_completed.store(value, std::memory_order_release);
    for (auto it = m_events.begin(); it != m_events.end();) {
        if (it->first <= value) {
            it->second->Set();
            it = m_events.erase(it);
        } else {
            ++it;
        }
    }
}

void Fence::AddEventLocked(uint64_t value, host::Event* event)
{
    if (GetCompletedValue() >= value)
        event->Set();
    else
        m_events.emplace_back(value, event);
}

}  // namespace host::gpu
