#include "game/jobs/JoinJob.h"

#include "host/clock/HostClock.h"
#include "host/cpu/CpuPause.h"
#include "platform/jobs/JobDistributor.h"
#include "platform/jobs/JobHandOff.h"
#include "platform/jobs/JobWorkerPool.h"

namespace {

// How long a join helps and spins before it hands itself to the pool and sleeps on its event
// (counter ticks of 100 ns). Frame jobs are short: the last of them usually finishes within a
// few microseconds, far less than a sleep and a wake-up take; a join that waits for a long body
// gives the processor back after this.
constexpr int64_t kSpinTicks = 500;
// Polls between two readings of the clock.
constexpr uint32_t kClockPollInterval = 64;

}  // namespace

JoinJob::JoinJob(JobWorkerPool* pool) : m_pool(pool)
{
    m_timer.Start();
}

void JoinJob::RunFrame(DeltaTimer& timer)
{
    m_timer = timer;
    if (!m_launched) {
        Rearm();
        if (IsReady() || HelpUntilReady()) {
            // Nothing pending: the join has no body, so running it here only completes it.
            Run();
        } else if (m_pool == nullptr || !m_pool->Push(this)) {
            // No pool to wake this thread: wait here for the last job.
            while (!IsReady()) {
                host::PauseProcessor();
            }
            Run();
        }
    }
    WaitAndClear();
}

bool JoinJob::HelpUntilReady()
{
    if (m_pool == nullptr) {
        return false;
    }
    // Runs the pool's queued work on this thread while the jobs waited for finish, taking each
    // job as soon as it is made ready instead of leaving it for its worker to notice.
    const JobHandOffScope handOff(m_pool);
    JobDistributor& distributor = m_pool->GetDistributor();
    // The clock is first read after one round of polls: most joins are over before that.
    int64_t start = -1;
    for (uint32_t polls = 1; !IsReady(); ++polls) {
        if (Job* job = distributor.TakeStealable()) {
            // A dependent handed to this thread by a job it completes runs next, here.
            for (; job != nullptr; job = JobHandOffScope::Take()) {
                job->Run();
            }
            continue;
        }
        if (polls % kClockPollInterval == 0) {
            const int64_t now = host::ReadCounter();
            if (start < 0) {
                start = now;
            } else if (now - start > kSpinTicks) {
                return IsReady();
            }
        }
        host::PauseProcessor();
    }
    return true;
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
