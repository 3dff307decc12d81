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

// The callback most users store: the argument block starts with the callback to run (a
// member-style function taking its object as user data), which is called with the same
// arguments. A block whose first word is null calls nothing.
void InvokeBoundFunction(void* userData, void* block, uint32_t value);

// The callback and its arguments, as both jobs keep them.
struct TimedJobTarget {
    TimedJobCallback callback = nullptr;
    void* userData = nullptr;
    void* arguments = nullptr;
    uint32_t value = 0;

    // A run calls only a callback that has its user data; otherwise the job just completes.
    bool IsSet() const { return callback != nullptr && userData != nullptr; }
    // Calls the callback (which must be set) and answers the counter ticks it took.
    uint64_t RunTimed() const;
};

class TimedCallbackJob : public Job {
public:
    TimedCallbackJob() = default;

    void SetCallback(TimedJobCallback callback, void* userData, void* arguments, uint32_t value)
    {
        m_target = {callback, userData, arguments, value};
    }
    // Without a callback and its user data the run only completes.
    void Run() override;

private:
    TimedJobTarget m_target;
};

class TimedEventCallbackJob final : public EventJobBase {
public:
    TimedEventCallbackJob() = default;
    ~TimedEventCallbackJob() override { WaitIfRunning(); }

    void SetCallback(TimedJobCallback callback, void* userData, void* arguments, uint32_t value)
    {
        m_target = {callback, userData, arguments, value};
    }
    void Run() override;

private:
    TimedJobTarget m_target;
};
