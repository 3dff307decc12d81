#pragma once
// A job without a body that waits for the finishing jobs of one or more ParallelJobs. A
// "Join " node runs it (RunFrame) and blocks the phase runner until it is done, so the runner
// does not pass the node before every job it waits for has finished. Reset, not reallocated,
// every frame. Owned by the JobTable; main thread only.
#include <cstdint>

#include "platform/core/DeltaTimer.h"
#include "platform/jobs/CallableJobs.h"

class JobWorkerPool;

class JoinJob : public EventJob {
public:
    explicit JoinJob(JobWorkerPool* pool);

    // Target of a "Join " node: resets the job; runs it on this thread once nothing is pending,
    // helping the pool meanwhile; when the jobs it waits for take longer, hands it to the pool
    // and waits for it.
    void RunFrame(DeltaTimer& timer);
    static void RunFrameOf(void* job, DeltaTimer& timer) { static_cast<JoinJob*>(job)->RunFrame(timer); }

    // When queued or running: waits for its event, then until it leaves the running state.
    void WaitAndClear();

    const DeltaTimer& Timer() const { return m_timer; }

private:
    // Helps with the pool's queued work until every job waited for has finished (true), or
    // for a while (false when jobs are still pending then, or without a pool).
    bool HelpUntilReady();

    JobWorkerPool* m_pool;
    DeltaTimer m_timer;
    bool m_launched = false;
};
