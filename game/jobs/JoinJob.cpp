#include "game/jobs/JoinJob.h"

#include "platform/jobs/JobWorkerPool.h"

JoinJob::JoinJob(JobWorkerPool* pool) : m_pool(pool)
{
    m_timer.Start();
}

void JoinJob::RunFrame(DeltaTimer& timer)
{
    m_timer = timer;
    if (!m_launched) {
        Rearm();
        if (IsReady()) {
            Run();  // nothing to wait for: done at once, here
        } else if (m_pool != nullptr) {
            m_pool->Push(this);
        }
    }
    WaitAndClear();
}

void JoinJob::WaitAndClear()
{
    if (GetState() == kJobQueued) {
        // Run the pool's queued work here rather than sleep while a worker is woken for it.
        if (m_pool != nullptr) {
            m_pool->HelpThenWait(this);
        } else {
            Wait();
        }
    }
    m_launched = false;
}
