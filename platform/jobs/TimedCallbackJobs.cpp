#include "platform/jobs/TimedCallbackJobs.h"

#include <cstring>

#include "platform/jobs/JobClock.h"

uint64_t TimedJobTarget::RunTimed() const
{
    const int64_t start = ReadJobClock();
    callback(userData, arguments, value);
    const int64_t end = ReadJobClock();
    return end > start ? static_cast<uint64_t>(end - start) : 0;
}

void TimedCallbackJob::Run()
{
    if (m_target.IsSet()) {
        AddRunTicks(m_target.RunTimed());
    }
    Complete();
}

void TimedEventCallbackJob::Run()
{
    if (m_target.IsSet()) {
        AddRunTicks(m_target.RunTimed());
    }
    Complete();
}

void InvokeBoundFunction(void* userData, void* block, uint32_t value)
{
    if (block == nullptr)
        return;
    TimedJobCallback bound = nullptr;
    std::memcpy(&bound, block, sizeof bound);
    if (bound != nullptr)
        bound(userData, block, value);
}
