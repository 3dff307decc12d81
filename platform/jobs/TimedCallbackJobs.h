#pragma once
// Jobs that call a plain callback with (user data, argument block, 32-bit value), add the run's
// counter ticks to their total, count the run and complete. The component manager set and other
// systems keep them as members and re-arm them every frame.
//   TimedCallbackJob       no event
//   TimedEventCallbackJob  owns a manual-reset completion event; re-arming or destroying it
//                          waits for a running job on that event first
// The callback and its arguments are set while the job is idle; a run reads them on the worker.
#include <cstdint>

#include "platform/jobs/CallableJobs.h"
#include "platform/jobs/Job.h"

using TimedJobCallback = void (*)(void* userData, void* arguments, uint32_t value);

class TimedCallbackJob : public Job {
public:
    TimedCallbackJob() = default;

    void SetCallback(TimedJobCallback callback, void* userData, void* arguments, uint32_t value);
    // Without a callback the run only completes.
    void Run() override;

private:
    TimedJobCallback m_callback = nullptr;
    void* m_userData = nullptr;
    void* m_arguments = nullptr;
    uint32_t m_value = 0;
};

class TimedEventCallbackJob final : public EventJobBase {
public:
    TimedEventCallbackJob() = default;
    ~TimedEventCallbackJob() override { WaitIfRunning(); }

    void SetCallback(TimedJobCallback callback, void* userData, void* arguments, uint32_t value);
    void Run() override;

private:
    TimedJobCallback m_callback = nullptr;
    void* m_userData = nullptr;
    void* m_arguments = nullptr;
    uint32_t m_value = 0;
};
