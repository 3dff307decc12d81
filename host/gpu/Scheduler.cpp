#include "host/gpu/Scheduler.h"

#include "host/gpu/BatchExecutor.h"
#include "host/gpu/CommandAllocator.h"
#include "host/gpu/Device.h"
#include "host/gpu/Fence.h"
#include "host/gpu/Heap.h"
#include "host/gpu/Resource.h"

#include <algorithm>

namespace host::gpu {

Scheduler::Scheduler(Device& device) : m_device(device) {}

Scheduler::~Scheduler()
{
    StopLagThread();
}

void Scheduler::SetLag(std::chrono::microseconds lag)
{
    StopLagThread();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_lag = lag;
    if (lag.count() == 0) {
        PumpLocked();
        return;
    }
    m_stop = false;
    m_lagThread = std::thread([this] { LagThreadMain(); });
}

void Scheduler::StopLagThread()
{
    if (!m_lagThread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_lagThread.join();
    m_lag = std::chrono::microseconds(0);
}

void Scheduler::AddQueue(CommandQueue* queue)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queues.push_back(queue);
}

void Scheduler::RemoveQueue(CommandQueue* queue)
{
    WaitIdle();
    std::lock_guard<std::mutex> lock(m_mutex);
    std::deque<QueueItem>& pending = queue->PendingLocked();
    while (!pending.empty()) {
        // Never runnable (its wait is never met): dropped as if the queue had been destroyed.
        QueueItem item = std::move(pending.front());
        pending.pop_front();
        for (Resource* resource : item.batch.resources)
            if (resource->EndUse())
                resource->FinishDeferredRelease();
        if (item.batch.allocator != nullptr)
            item.batch.allocator->EndUse();
        if (item.fence != nullptr)
            item.fence->Release();
        if (item.resource != nullptr && item.resource->EndUse())
            item.resource->FinishDeferredRelease();
        if (item.heap != nullptr)
            item.heap->Release();
    }
    m_queues.erase(std::remove(m_queues.begin(), m_queues.end(), queue), m_queues.end());
}

void Scheduler::Submit(CommandQueue* queue, QueueItem&& item)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    queue->PendingLocked().push_back(std::move(item));
    if (InLagMode())
        m_changed.notify_all();
    else
        PumpLocked();
}

void Scheduler::SignalFromCpu(Fence* fence, uint64_t value)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    fence->CompleteLocked(value);
    m_changed.notify_all();
    if (!InLagMode())
        PumpLocked();
}

bool Scheduler::WaitForFence(Fence* fence, uint64_t value)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_changed.wait_for(lock, kWaitLimit, [&] { return fence->GetCompletedValue() >= value; }))
        return true;
    lock.unlock();
    m_device.GetValidator().Report("CPU wait for fence '" + fence->Name() + "' value " + std::to_string(value) +
                                   " never completed");
    return false;
}

void Scheduler::AddFenceEvent(Fence* fence, uint64_t value, host::Event* event)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    fence->AddEventLocked(value, event);
}

bool Scheduler::IsRunnableLocked(const QueueItem& item) const
{
    return item.kind != QueueItem::Kind::kWait || item.fence->GetCompletedValue() >= item.value;
}

bool Scheduler::AnyRunnableLocked(CommandQueue** queue) const
{
    for (CommandQueue* candidate : m_queues) {
        const std::deque<QueueItem>& pending = candidate->PendingLocked();
        if (!pending.empty() && IsRunnableLocked(pending.front())) {
            *queue = candidate;
            return true;
        }
    }
    return false;
}

bool Scheduler::AllEmptyLocked() const
{
    for (CommandQueue* queue : m_queues)
        if (!queue->PendingLocked().empty())
            return false;
    return true;
}

void Scheduler::RunLocked(CommandQueue* queue, QueueItem& item)
{
    switch (item.kind) {
    case QueueItem::Kind::kExecute:
        ExecuteBatch(m_device, item.batch, queue->GetDesc().type);
        for (Resource* resource : item.batch.resources)
            if (resource->EndUse())
                resource->FinishDeferredRelease();
        if (item.batch.allocator != nullptr)
            item.batch.allocator->EndUse();
        break;
    case QueueItem::Kind::kSignal:
        item.fence->CompleteLocked(item.value);
        item.fence->Release();
        break;
    case QueueItem::Kind::kWait:
        item.fence->Release();
        break;
    case QueueItem::Kind::kTileMapping:
        item.resource->ApplyTileMapping(item.tiles);
        item.resource->ApplyTileMappings(item.tileWork);
        if (item.resource->EndUse())
            item.resource->FinishDeferredRelease();
        if (item.heap != nullptr)
            item.heap->Release();
        break;
    }
    m_changed.notify_all();
}

void Scheduler::PumpLocked()
{
    if (m_running)
        return;  // a run in progress picks up what became runnable
    m_running = true;
    CommandQueue* queue = nullptr;
    while (AnyRunnableLocked(&queue)) {
        QueueItem item = std::move(queue->PendingLocked().front());
        queue->PendingLocked().pop_front();
        RunLocked(queue, item);
    }
    m_running = false;
}

void Scheduler::LagThreadMain()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        CommandQueue* queue = nullptr;
        m_changed.wait(lock, [&] { return m_stop || AnyRunnableLocked(&queue); });
        if (queue == nullptr && m_stop)
            break;
        if (queue == nullptr)
            continue;
        m_running = true;
        QueueItem item = std::move(queue->PendingLocked().front());
        queue->PendingLocked().pop_front();
        if (item.kind == QueueItem::Kind::kExecute) {
            lock.unlock();
            std::this_thread::sleep_for(m_lag);
            lock.lock();
        }
        RunLocked(queue, item);
        m_running = false;
        m_changed.notify_all();
    }
}

bool Scheduler::WaitIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!InLagMode()) {
        PumpLocked();
        return AllEmptyLocked();
    }
    CommandQueue* queue = nullptr;
    m_changed.wait_for(lock, kWaitLimit, [&] { return !m_running && !AnyRunnableLocked(&queue); });
    return AllEmptyLocked();
}

}  // namespace host::gpu
