#include "platform/jobs/TimedCallbackJobs.h"

#include "platform/jobs/JobClock.h"

namespace {

uint64_t TimedCall(TimedJobCallback callback, void* userData, void* arguments, uint32_t value)
{
    const int64_t start = ReadJobClock();
    callback(userData, arguments, value);
    const int64_t end = ReadJobClock();
    return end > start ? static_cast<uint64_t>(end - start) : 0;
}

}  // namespace

void TimedCallbackJob::SetCallback(TimedJobCallback callback, void* userData, void* arguments, uint32_t value)
{
    m_callback = callback;
    m_userData = userData;
    m_arguments = arguments;
    m_value = value;
}

void TimedCallbackJob::Run()
{
    if (m_callback != nullptr) {
        AddRunTicks(TimedCall(m_callback, m_userData, m_arguments, m_value));
    }
    Complete();
}

void TimedEventCallbackJob::SetCallback(TimedJobCallback callback, void* userData, void* arguments, uint32_t value)
{
    m_callback = callback;
    m_userData = userData;
    m_arguments = arguments;
    m_value = value;
}

void TimedEventCallbackJob::Run()
{
    if (m_callback != nullptr) {
        AddRunTicks(TimedCall(m_callback, m_userData, m_arguments, m_value));
    }
    Complete();
}
