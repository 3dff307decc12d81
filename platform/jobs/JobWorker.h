#pragma once
// JobWorker: one worker thread of a JobWorkerPool with its own lock, ready queue (first in,
// first out), waiting queue and load. The pool and its distributor reach into the worker under
// its lock; the worker loop runs ready jobs, calls its idle function (work stealing) when it runs
// out, and sleeps on its wake event after reporting that it sleeps, so no wake-up is lost.
#include <atomic>
#include <cstdint>

#include "platform/jobs/SpinLock.h"
#include "platform/jobs/Callable.h"
#include "platform/jobs/JobQueue.h"
#include "platform/jobs/Thread.h"

class Job;
class WakeEventSet;

class JobWorker : public Thread {
public:
    JobWorker(uint32_t index, WakeEventSet* wakeEvents);
    ~JobWorker() override;

    // False when the queues could not take their first block of nodes.
    bool IsValid() const { return m_valid; }
    void Run() override;

    uint32_t GetIndex() const { return m_index; }
    uint64_t GetLoad() const { return m_load.load(std::memory_order_relaxed); }
    uint32_t GetStealableCount() const { return m_stealable.load(std::memory_order_relaxed); }

    // All of these take the worker's lock.
    // Queues a job (ready or waiting); returns whether the worker reported sleeping.
    bool Enqueue(Job* job, bool* sleeping);
    // Moves a job whose prerequisites are done from the waiting to the ready queue.
    bool MoveToReady(Job* job, bool* sleeping);
    // Removes a given stealable job from the ready queue.
    bool Take(Job* job);
    // Removes the first stealable job of the ready queue; null when there is none or when the
    // lock is busy (thieves do not wait for it).
    Job* TakeFirstStealable();
    bool IsSleeping();
    // Jobs this worker has run (its start-up job included).
    uint64_t GetJobsRun() const { return m_jobsRun.load(std::memory_order_acquire); }
    uint32_t GetReadyCount() const { return m_readyCount.load(std::memory_order_acquire); }
    uint32_t GetWaitingCount();
    // Both queues empty and the worker asleep.
    bool IsIdle();

    // Both may be set while the worker runs: they are written under the lock, and the loop takes
    // its copies under the lock.
    void SetIdleFunction(const Callable<void(uint32_t)>& function);
    void SetRunHooks(const Callable<void(uint32_t, Job*)>& beforeRun, const Callable<void(uint32_t, Job*)>& afterRun);

private:
    struct Hooks {
        Callable<void(uint32_t)> idle;
        Callable<void(uint32_t, Job*)> beforeRun;
        Callable<void(uint32_t, Job*)> afterRun;
    };
    // Pops the next ready job under the lock; null when none (then `sleeping` may be set).
    // Refreshes the loop's copies of the hooks.
    Job* NextJob(uint64_t* cost, bool goToSleep, Hooks* hooks);

    uint32_t m_index;
    uint32_t m_sleeping = 0;
    SpinLock m_lock;
    WakeEventSet* m_wakeEvents;
    JobQueue m_ready;
    JobQueue m_waiting;
    std::atomic<uint64_t> m_load{0};
    // Readable without the lock: lets an idle worker notice new work before it goes to sleep.
    std::atomic<uint32_t> m_readyCount{0};
    Callable<void(uint32_t)> m_idleFunction;
    Callable<void(uint32_t, Job*)> m_beforeRun;
    Callable<void(uint32_t, Job*)> m_afterRun;
    std::atomic<uint32_t> m_stealable{0};
    std::atomic<uint64_t> m_jobsRun{0};
    bool m_valid = false;
};
