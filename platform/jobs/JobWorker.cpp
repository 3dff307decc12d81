#include "platform/jobs/JobWorker.h"

#include <mutex>
#include <thread>

#include "host/clock/HostClock.h"
#include "host/cpu/CpuPause.h"
#include "host/sync/Event.h"
#include "platform/jobs/Job.h"
#include "platform/jobs/JobHandOff.h"
#include "platform/jobs/WakeEventSet.h"

namespace {

thread_local int32_t t_workerIndex = -1;

// How long an idle worker keeps polling its ready queue before it sleeps on its event (counter
// ticks of 100 ns). A job handed over within this window is picked up without a sleep and a
// wake-up (a system call on both sides), which is what keeps bursts of short jobs and chains of
// dependent jobs fast; frames hand out work in bursts well inside it.
constexpr int64_t kIdleSpinTicks = 2000;
// The first part of that window polls with processor pauses only.
constexpr int64_t kPauseSpinTicks = 300;
constexpr uint32_t kStealPollInterval = 64;

}  // namespace

int32_t GetCurrentJobWorkerIndex() { return t_workerIndex; }

// The counters below change only under the worker's lock; other threads merely read them. A plain
// read and write is enough for the writer and spares a locked instruction per change.
template <class T>
static inline void AddUnderLock(std::atomic<T>& counter, T amount, std::memory_order order = std::memory_order_relaxed) {
    counter.store(counter.load(std::memory_order_relaxed) + amount, order);
}

template <class T>
static inline void SubtractUnderLock(std::atomic<T>& counter, T amount) {
    counter.store(counter.load(std::memory_order_relaxed) - amount, std::memory_order_relaxed);
}

JobWorker::JobWorker(uint32_t index, WakeEventSet* wakeEvents, const JobWorkerPool* pool)
    : m_index(index), m_wakeEvents(wakeEvents), m_pool(pool) {
    m_valid = m_ready.IsValid() && m_waiting.IsValid();
}

JobWorker::~JobWorker() = default;

bool JobWorker::Enqueue(Job* job, bool* sleeping) {
    SpinLockScope lock(m_lock);
    if (job->IsReady()) {
        if (!m_ready.PushBack(job)) {
            return false;
        }
        AddUnderLock(m_readyCount, 1u, std::memory_order_release);
        if (job->IsStealable()) {
            AddUnderLock(m_stealable, 1u);
        }
    } else if (!m_waiting.PushBack(job)) {
        return false;
    }
    AddUnderLock(m_load, job->GetAverageRunTicks());
    *sleeping = m_sleeping != 0;
    return true;
}

uint32_t JobWorker::EnqueueBatch(Job* const* jobs, uint32_t count, bool* sleeping) {
    SpinLockScope lock(m_lock);
    uint32_t queued = 0;
    uint32_t ready = 0;
    uint32_t stealable = 0;
    uint64_t load = 0;
    for (uint32_t i = 0; i < count; ++i) {
        Job* job = jobs[i];
        if (job->IsReady()) {
            if (!m_ready.PushBack(job)) {
                break;
            }
            ++ready;
            stealable += job->IsStealable() ? 1 : 0;
        } else if (!m_waiting.PushBack(job)) {
            break;
        }
        load += job->GetAverageRunTicks();
        ++queued;
    }
    AddUnderLock(m_load, load);
    AddUnderLock(m_stealable, stealable);
    AddUnderLock(m_readyCount, ready, std::memory_order_release);
    *sleeping = m_sleeping != 0;
    return queued;
}

bool JobWorker::MoveToReady(Job* job, bool* sleeping) {
    SpinLockScope lock(m_lock);
    *sleeping = false;
    if (!job->IsReady() || !m_waiting.Remove(job)) {
        return false;
    }
    // The node freed by the waiting queue makes this push succeed.
    m_ready.PushBack(job);
    AddUnderLock(m_readyCount, 1u, std::memory_order_release);
    if (job->IsStealable()) {
        AddUnderLock(m_stealable, 1u);
    }
    *sleeping = m_sleeping != 0;
    return true;
}

bool JobWorker::Take(Job* job) {
    SpinLockScope lock(m_lock);
    if (!job->IsStealable() || !m_ready.Remove(job)) {
        return false;
    }
    SubtractUnderLock(m_readyCount, 1u);
    SubtractUnderLock(m_stealable, 1u);
    SubtractUnderLock(m_load, job->GetAverageRunTicks());
    return true;
}

bool JobWorker::TakeWaiting(Job* job) {
    SpinLockScope lock(m_lock);
    if (!job->IsReady() || !m_waiting.Remove(job)) {
        return false;
    }
    SubtractUnderLock(m_load, job->GetAverageRunTicks());
    return true;
}

Job* JobWorker::TakeFirstStealable() {
    // A thief never queues up behind the owner or a pusher: a busy lock means "try later".
    std::unique_lock<SpinLock> lock(m_lock, std::try_to_lock);
    if (!lock.owns_lock()) {
        return nullptr;
    }
    for (auto* node = m_ready.First(); node != nullptr; node = node->next) {
        Job* job = node->value;
        if (job->IsStealable()) {
            m_ready.Unlink(node);
            SubtractUnderLock(m_readyCount, 1u);
            SubtractUnderLock(m_stealable, 1u);
            SubtractUnderLock(m_load, job->GetAverageRunTicks());
            return job;
        }
    }
    return nullptr;
}

bool JobWorker::IsSleeping() {
    SpinLockScope lock(m_lock);
    return m_sleeping != 0;
}

uint32_t JobWorker::GetWaitingCount() {
    SpinLockScope lock(m_lock);
    return m_waiting.Count();
}

bool JobWorker::IsIdle() {
    SpinLockScope lock(m_lock);
    return m_sleeping != 0 && m_ready.IsEmpty() && m_waiting.IsEmpty();
}

void JobWorker::SetIdleFunction(const Callable<void(uint32_t)>& function) {
    SpinLockScope lock(m_lock);
    m_idleFunction = function;
}

void JobWorker::SetRunHooks(const Callable<void(uint32_t, Job*)>& beforeRun,
                            const Callable<void(uint32_t, Job*)>& afterRun) {
    SpinLockScope lock(m_lock);
    m_beforeRun = beforeRun;
    m_afterRun = afterRun;
}

Job* JobWorker::NextJob(uint64_t* cost, bool goToSleep, Hooks* hooks) {
    SpinLockScope lock(m_lock);
    hooks->idle = m_idleFunction;
    hooks->beforeRun = m_beforeRun;
    hooks->afterRun = m_afterRun;
    if (*cost != 0) {
        SubtractUnderLock(m_load, *cost);
    }
    *cost = 0;
    if (m_ready.IsEmpty()) {
        if (goToSleep) {
            m_sleeping = 1;
        }
        return nullptr;
    }
    Job* job = m_ready.Front();
    m_ready.PopFront();
    SubtractUnderLock(m_readyCount, 1u);
    if (job->IsStealable()) {
        SubtractUnderLock(m_stealable, 1u);
    }
    *cost = job->GetAverageRunTicks();
    m_sleeping = 0;
    return job;
}

void JobWorker::ReplaceRunningCost(uint64_t* cost, uint64_t next) {
    SpinLockScope lock(m_lock);
    m_load.store(m_load.load(std::memory_order_relaxed) - *cost + next, std::memory_order_relaxed);
    *cost = next;
}

void JobWorker::RunJobs(Job* job, uint64_t* cost, Hooks& hooks) {
    while (job != nullptr) {
        if (hooks.beforeRun) {
            hooks.beforeRun(m_index, job);
        }
        job->Run();
        m_jobsRun.store(m_jobsRun.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        if (hooks.afterRun) {
            hooks.afterRun(m_index, job);
        }
        // A dependent released by this job and handed to us runs next, here; it counts towards
        // this worker's load while it runs.
        job = JobHandOffScope::Take();
        if (job != nullptr) {
            ReplaceRunningCost(cost, job->GetAverageRunTicks());
        }
    }
}

void JobWorker::Run() {
    t_workerIndex = static_cast<int32_t>(m_index);
    const JobHandOffScope handOff(m_pool);
    uint64_t cost = 0;
    bool idleRan = false;
    bool spun = false;
    Hooks hooks;
    while (!IsStopRequested()) {
        // The last step of a round: when nothing turned up, report sleeping under the lock.
        const bool lastStep = spun && (idleRan || !hooks.idle);
        Job* job = NextJob(&cost, lastStep, &hooks);
        if (job != nullptr) {
            RunJobs(job, &cost, hooks);
            idleRan = false;
            spun = false;
            continue;
        }
        if (hooks.idle && !idleRan) {
            hooks.idle(m_index);
            idleRan = true;
            continue;
        }
        if (!spun) {
            spun = true;
            // First a pause loop (a hand-over is noticed within a few hundred cycles), then a loop
            // that offers the time slice to other threads, then sleep.
            const int64_t spinStart = host::ReadCounter();
            bool yielding = false;
            for (uint32_t i = 1; !IsStopRequested(); ++i) {
                if (m_readyCount.load(std::memory_order_acquire) != 0) {
                    break;
                }
                if (i % kStealPollInterval == 0) {
                    if (hooks.idle) {
                        hooks.idle(m_index);
                        if (m_readyCount.load(std::memory_order_acquire) != 0) {
                            break;
                        }
                    }
                    const int64_t spent = host::ReadCounter() - spinStart;
                    if (spent > kIdleSpinTicks) {
                        break;
                    }
                    yielding = spent > kPauseSpinTicks;
                }
                if (yielding) {
                    std::this_thread::yield();
                } else {
                    host::PauseProcessor();
                }
            }
            continue;
        }
        if (IsStopRequested()) {
            break;
        }
        m_wakeEvents->Wait(m_index);
        // A wake-up starts a new round: the idle function may look for work to steal again.
        idleRan = false;
        spun = false;
    }
}
