#include "platform/jobs/JobWorker.h"

#include <mutex>

#include "host/cpu/CpuPause.h"
#include "platform/jobs/IdleSpin.h"
#include "platform/jobs/Job.h"
#include "platform/jobs/JobClock.h"
#include "platform/jobs/JobHandOff.h"
#include "platform/jobs/WakeEventSet.h"

namespace {

thread_local int32_t t_workerIndex = -1;

// Pauses between two calls of the idle function (work stealing) and two clock readings while
// polling (a pause takes some 20 to 40 ns). How long a worker polls is IdleSpinBudget's choice.
constexpr uint32_t kStealPollInterval = 128;

}  // namespace

int32_t GetCurrentJobWorkerIndex() { return t_workerIndex; }

// The ready and stealable counts change only under the worker's lock; other threads merely read
// them. A plain read and write is enough for the writer and spares a locked instruction.
template <class T>
static inline void AddUnderLock(std::atomic<T>& counter, T amount, std::memory_order order = std::memory_order_relaxed) {
    counter.store(counter.load(std::memory_order_relaxed) + amount, order);
}

template <class T>
static inline void SubtractUnderLock(std::atomic<T>& counter, T amount) {
    counter.store(counter.load(std::memory_order_relaxed) - amount, std::memory_order_relaxed);
}

JobWorker::JobWorker(uint32_t index, WakeEventSet* wakeEvents, const JobWorkerPool* pool)
    : m_index(index), m_wakeEvents(wakeEvents), m_pool(pool) {}

JobWorker::~JobWorker() = default;

void JobWorker::AddWaiting(uint64_t cost) {
    m_parked.load.fetch_add(cost, std::memory_order_relaxed);
    m_parked.count.fetch_add(1, std::memory_order_relaxed);
}

void JobWorker::UndoAddWaiting(uint64_t cost) {
    m_parked.count.fetch_sub(1, std::memory_order_relaxed);
    m_parked.load.fetch_sub(cost, std::memory_order_relaxed);
}

void JobWorker::RemoveWaiting(uint64_t cost) {
    // Release: a reader that sees the job counted out also sees it counted in (that happened
    // before the job was parked, and so before this thread took it out of parking).
    m_unparked.load.fetch_add(cost, std::memory_order_release);
    m_unparked.count.fetch_add(1, std::memory_order_release);
}

void JobWorker::PushReadyLocked(Job* job) {
    m_ready.PushBack(job);
    AddUnderLock(m_readyCount, 1u, std::memory_order_release);
    if (job->IsStealable()) {
        AddUnderLock(m_stealable, 1u);
    }
}

bool JobWorker::TryPark(Job* job) {
    if (job->IsReady()) {
        return false;
    }
    // Counted before parking, since the thread that takes the job out of parking counts it off.
    const uint64_t cost = job->GetAverageRunTicks();
    AddWaiting(cost);
    if (job->Park()) {
        return true;
    }
    UndoAddWaiting(cost);
    return false;
}

bool JobWorker::Enqueue(Job* job, bool* sleeping) {
    *sleeping = false;
    // A job that is not ready is only counted and parked: no lock, and no reason to wake the
    // worker.
    if (TryPark(job)) {
        return true;
    }
    const uint64_t cost = job->GetAverageRunTicks();
    // The lock first: it waits for the queue line, and the load shares that line.
    SpinLockScope lock(m_lock);
    m_load.fetch_add(cost, std::memory_order_relaxed);
    PushReadyLocked(job);
    *sleeping = m_sleeping.load(std::memory_order_relaxed) != 0;
    return true;
}

void JobWorker::EnqueueReady(Job* const* jobs, uint32_t count, bool* sleeping) {
    uint64_t load = 0;
    for (uint32_t i = 0; i < count; ++i) {
        load += jobs[i]->GetAverageRunTicks();
    }
    SpinLockScope lock(m_lock);
    m_load.fetch_add(load, std::memory_order_relaxed);
    for (uint32_t i = 0; i < count; ++i) {
        PushReadyLocked(jobs[i]);
    }
    *sleeping = m_sleeping.load(std::memory_order_relaxed) != 0;
}

void JobWorker::MoveToReady(Job* job, bool* sleeping) {
    const uint64_t cost = job->GetAverageRunTicks();
    SpinLockScope lock(m_lock);
    RemoveWaiting(cost);
    m_load.fetch_add(cost, std::memory_order_relaxed);
    PushReadyLocked(job);
    *sleeping = m_sleeping.load(std::memory_order_relaxed) != 0;
}

void JobWorker::ReleaseWaiting(Job* job) {
    RemoveWaiting(job->GetAverageRunTicks());
}

bool JobWorker::Take(Job* job) {
    SpinLockScope lock(m_lock);
    if (!job->IsStealable() || !m_ready.Remove(job)) {
        return false;
    }
    SubtractUnderLock(m_readyCount, 1u);
    SubtractUnderLock(m_stealable, 1u);
    m_load.fetch_sub(job->GetAverageRunTicks(), std::memory_order_relaxed);
    return true;
}

Job* JobWorker::TakeFirstStealable() {
    // A thief never queues up behind the owner or a pusher: a busy lock means "try later".
    std::unique_lock<SpinLock> lock(m_lock, std::try_to_lock);
    if (!lock.owns_lock()) {
        return nullptr;
    }
    for (Job* job = m_ready.First(); job != nullptr; job = JobQueue::Next(job)) {
        if (job->IsStealable()) {
            m_ready.Remove(job);
            SubtractUnderLock(m_readyCount, 1u);
            SubtractUnderLock(m_stealable, 1u);
            m_load.fetch_sub(job->GetAverageRunTicks(), std::memory_order_relaxed);
            return job;
        }
    }
    return nullptr;
}

bool JobWorker::IsSleeping() {
    SpinLockScope lock(m_lock);
    return m_sleeping.load(std::memory_order_relaxed) != 0;
}

bool JobWorker::IsIdle() {
    SpinLockScope lock(m_lock);
    return m_sleeping.load(std::memory_order_relaxed) != 0 && m_ready.IsEmpty() &&
           GetWaitingCount() == 0;
}

void JobWorker::SetIdleFunction(const Callable<void(uint32_t)>& function) {
    SpinLockScope lock(m_lock);
    m_idleFunction = function;
    m_hooksVersion.store(m_hooksVersion.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void JobWorker::SetRunHooks(const Callable<void(uint32_t, Job*)>& beforeRun,
                            const Callable<void(uint32_t, Job*)>& afterRun) {
    SpinLockScope lock(m_lock);
    m_beforeRun = beforeRun;
    m_afterRun = afterRun;
    m_hooksVersion.store(m_hooksVersion.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

Job* JobWorker::NextJob(uint64_t* cost, bool goToSleep, Hooks* hooks) {
    SpinLockScope lock(m_lock);
    const uint32_t version = m_hooksVersion.load(std::memory_order_relaxed);
    if (hooks->version != version) {
        hooks->version = version;
        hooks->idle = m_idleFunction;
        hooks->beforeRun = m_beforeRun;
        hooks->afterRun = m_afterRun;
    }
    if (*cost != 0) {
        m_load.fetch_sub(*cost, std::memory_order_relaxed);
    }
    *cost = 0;
    Job* job = m_ready.PopFront();
    if (job == nullptr) {
        // Awake until the last step of a round: pushers neither wake a polling worker nor take it
        // for a sleeping one.
        m_sleeping.store(goToSleep ? 1 : 0, std::memory_order_relaxed);
        return nullptr;
    }
    SubtractUnderLock(m_readyCount, 1u);
    if (job->IsStealable()) {
        SubtractUnderLock(m_stealable, 1u);
    }
    *cost = job->GetAverageRunTicks();
    m_sleeping.store(0, std::memory_order_relaxed);
    return job;
}

void JobWorker::RunJobs(Job* job, uint64_t* cost, Hooks& hooks) {
    while (job != nullptr) {
        // Never 0 while running: 0 means idle.
        m_runningSince.store(ReadJobClock() | 1, std::memory_order_relaxed);
        if (hooks.beforeRun) {
            hooks.beforeRun(m_index, job);
        }
        // Counted before the run: whoever sees what the job did (its event, its results) sees it
        // counted.
        m_jobsRun.store(m_jobsRun.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        job->Run();
        if (hooks.afterRun) {
            hooks.afterRun(m_index, job);
        }
        // A dependent released by this job and handed to us runs next, here; it counts towards
        // this worker's load while it runs (its own worker already counted it off).
        job = JobHandOffScope::Take();
        if (job != nullptr) {
            const uint64_t next = job->GetAverageRunTicks();
            if (next != *cost) {
                m_load.fetch_add(next - *cost, std::memory_order_relaxed);
                *cost = next;
            }
        }
    }
    m_runningSince.store(0, std::memory_order_relaxed);
}

bool JobWorker::SpinForWork(Hooks& hooks) {
    const int64_t window = m_spinBudget.GetTicks();
    if (window == 0 || m_readyCount.load(std::memory_order_acquire) != 0) {
        return m_readyCount.load(std::memory_order_acquire) != 0;
    }
    if (!AwakeWorkers::Shared().MayPoll()) {
        // The program's awake workers outnumber the processors: this one sleeps (and a pusher
        // wakes it) rather than take a processor from one that has work.
        return false;
    }
    const int64_t start = ReadJobClock();
    int64_t lastLook = start;
    IdleSpinBudget::Outcome outcome = IdleSpinBudget::Outcome::kFoundNothing;
    m_polling.store(1, std::memory_order_relaxed);
    for (uint32_t i = 1; !IsStopRequested(); ++i) {
        if (m_readyCount.load(std::memory_order_acquire) != 0) {
            outcome = IdleSpinBudget::Outcome::kFoundWork;
            break;
        }
        if (i % kStealPollInterval == 0) {
            if (hooks.idle) {
                hooks.idle(m_index);
                if (m_readyCount.load(std::memory_order_acquire) != 0) {
                    outcome = IdleSpinBudget::Outcome::kFoundWork;
                    break;
                }
            }
            const int64_t now = ReadJobClock();
            if (now - lastLook > IdleSpinBudget::kSwitchedOutTicks) {
                // The thread lost its processor while polling: the machine has more runnable
                // threads than processors, and polling only takes time from them.
                outcome = IdleSpinBudget::Outcome::kSwitchedOut;
                break;
            }
            lastLook = now;
            if (now - start > window) {
                break;
            }
        }
        host::PauseProcessor();
    }
    m_polling.store(0, std::memory_order_relaxed);
    m_spinBudget.AfterPoll(outcome);
    // Work may have arrived just as the poll was switched out.
    return outcome == IdleSpinBudget::Outcome::kFoundWork || m_readyCount.load(std::memory_order_acquire) != 0;
}

void JobWorker::Run() {
    t_workerIndex = static_cast<int32_t>(m_index);
    const JobHandOffScope handOff(m_pool);
    uint64_t cost = 0;
    // An idle round: poll the ready queue for a while (stealing now and then; see IdleSpin.h for how long), then call
    // the idle function once more, then sleep. The first steal waits for a little polling: a
    // worker that just finished a job usually gets its next one from a pusher at once, and a
    // steal attempt right away would only disturb the other workers' queues.
    bool spun = false;
    bool idleRan = false;
    Hooks hooks;
    hooks.version = ~0u;
    AwakeWorkers& awake = AwakeWorkers::Shared();
    awake.Add();
    while (!IsStopRequested()) {
        // The last step of a round: when nothing turned up, report sleeping under the lock.
        const bool lastStep = spun && (idleRan || !hooks.idle);
        Job* job = NextJob(&cost, lastStep, &hooks);
        if (job != nullptr) {
            RunJobs(job, &cost, hooks);
            spun = false;
            idleRan = false;
            continue;
        }
        if (!spun) {
            // Work seen while polling may be gone (stolen) by the time the loop looks: only a
            // poll that saw nothing for the whole window ends the round.
            spun = !SpinForWork(hooks);
            continue;
        }
        if (hooks.idle && !idleRan) {
            hooks.idle(m_index);
            idleRan = true;
            continue;
        }
        if (IsStopRequested()) {
            break;
        }
        const int64_t sleepStart = ReadJobClock();
        awake.Remove();
        m_wakeEvents->Wait(m_index);
        awake.Add();
        m_spinBudget.AfterSleep(ReadJobClock() - sleepStart);
        spun = false;
        idleRan = false;
    }
    awake.Remove();
}
