#include "platform/jobs/Thread.h"

#include "host/thread/HostThread.h"
#include "platform/jobs/ProcessorSets.h"

Thread::Thread() = default;

Thread::~Thread()
{
    if (m_handle) {
        while (host::GetThreadExitCode(m_handle) == host::kThreadStillActive)
            host::SleepMilliseconds(0);
        host::CloseThread(m_handle);
        m_handle = nullptr;
    }
    m_id = 0;
}

uint32_t Thread::Entry(void* argument)
{
    auto* thread = static_cast<Thread*>(argument);
    host::EnableFlushToZero();
    thread->Run();
    thread->m_finished.Set();
    return 0;
}

bool Thread::Start(int32_t priority, uint64_t affinityMask, uint64_t stackSize)
{
    if (m_handle)
        return false;
    host::NativeThread* handle =
        host::CreateSuspendedThread(&Thread::Entry, this, stackSize ? stackSize : kDefaultThreadStackSize, &m_id);
    if (!handle)
        return false;
    m_handle = handle;
    host::SetThreadPriority(handle, priority);
    uint64_t mask = affinityMask & GetProcessorSetMask(kProcessorSetAll);
    if (mask)
        host::SetThreadAffinity(handle, mask);
    host::ResumeThread(handle);
    return true;
}

void Thread::SetAffinity(uint64_t mask, uint32_t processorSet)
{
    uint64_t effective = mask & GetProcessorSetMask(processorSet);
    if (effective && m_handle)
        host::SetThreadAffinity(m_handle, effective);
}
