#include "platform/jobs/ThreadGroup.h"

#include <cstring>

#include "host/thread/HostThread.h"
#include "platform/jobs/ProcessorSets.h"
#include "platform/memory/AllocationCalls.h"
#include "platform/memory/HeapAllocator.h"
#include "platform/memory/MemoryManager.h"

void GroupThread::Run()
{
    m_waiting.store(0, std::memory_order_release);
    while (!IsStopRequested()) {
        m_waiting.store(1, std::memory_order_release);
        m_wakeEvents->Wait(m_index);
        m_waiting.store(0, std::memory_order_release);
        if (m_commandSet.load(std::memory_order_acquire)) {
            m_command(m_index);
            m_command.Reset();
            m_commandSet.store(false, std::memory_order_release);
        }
        Execute();
    }
}

void ThreadGroup::WakeThreads(uint64_t mask)
{
    for (uint32_t i = 0; i < m_count && i < 64; ++i)
        if (mask & (uint64_t{1} << i))
            m_wakeEvents.Set(i);
}

uint32_t ThreadGroup::ThreadCountFor(uint32_t logicalProcessors, uint32_t cap)
{
    uint32_t count = logicalProcessors < 3 ? 1 : logicalProcessors - 2;
    const uint32_t limit = cap ? cap : kDefaultCap;
    return count < limit ? count : limit;
}

bool ThreadGroup::Start(Factory factory, int32_t priority, uint32_t cap)
{
    if (m_count != 0 || factory.IsEmpty())
        return false;
    const uint32_t count = ThreadCountFor(GetLogicalProcessorCount(), cap);
    MemoryManager* memory = GetMemoryManager();
    Allocator* heap = memory != nullptr ? memory->GetDefaultSharedAllocator() : nullptr;
    if (!heap || !m_wakeEvents.Create(count))
        return false;
    m_threads = static_cast<GroupThread**>(AllocateMemory(sizeof(GroupThread*) * count, heap, 8));
    if (!m_threads) {
        m_wakeEvents.Destroy();
        return false;
    }
    std::memset(m_threads, 0, sizeof(GroupThread*) * count);
    m_count = count;
    bool ok = true;
    for (uint32_t i = 0; i < count && ok; ++i) {
        m_threads[i] = factory(i, &m_wakeEvents);
        ok = m_threads[i] != nullptr;
    }
    for (uint32_t i = 0; i < count && ok; ++i)
        ok = m_threads[i]->Start(priority, 0, 0);
    if (!ok)
        Stop();
    return ok;
}

void ThreadGroup::Stop()
{
    if (!m_threads)
        return;
    for (uint32_t i = 0; i < m_count; ++i) {
        GroupThread* thread = m_threads[i];
        if (thread && thread->IsStarted()) {
            thread->RequestStop();
            m_wakeEvents.Set(i);
            thread->WaitFinished();
        }
    }
    for (uint32_t i = 0; i < m_count; ++i)
        if (m_threads[i])
            m_threads[i]->Destroy();
    FreeMemory(m_threads, sizeof(GroupThread*) * m_count);  // owner found from the address
    m_threads = nullptr;
    m_wakeEvents.Destroy();
    m_count = 0;
}

bool ThreadGroup::AllWaiting() const
{
    for (uint32_t i = 0; i < m_count; ++i)
        if (!m_threads[i]->IsWaiting())
            return false;
    return true;
}

void ThreadGroup::Broadcast(const GroupThread::Command& command)
{
    if (m_count == 0)
        return;
    while (!AllWaiting())
        host::SleepMilliseconds(0);
    uint64_t mask = 0;
    for (uint32_t i = 0; i < m_count; ++i) {
        m_threads[i]->SetCommand(command);
        mask |= uint64_t(1) << i;
    }
    while (mask) {
        for (uint32_t i = 0; i < m_count; ++i)
            if (mask & (uint64_t(1) << i))
                m_wakeEvents.Set(i);
        do
            host::SleepMilliseconds(1);
        while (!AllWaiting());
        mask = 0;
        for (uint32_t i = 0; i < m_count; ++i)
            if (m_threads[i]->HasCommand())
                mask |= uint64_t(1) << i;
    }
}

void ThreadGroup::ResetAffinity()
{
    for (uint32_t i = 0; i < m_count; ++i)
        m_threads[i]->SetAffinity(~0ull, kProcessorSetAll);
}
