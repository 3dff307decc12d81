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
class JobWorkerPool;
class WakeEventSet;

class JobWorker : public Thread {
public:
    // `pool` is the pool whose jobs this worker runs: it may hand released dependents straight
    // to the worker (JobHandOffScope).
    JobWorker(uint32_t index, WakeEventSet* wakeEvents, const JobWorkerPool* pool = nullptr);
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
    // Queues jobs in order under one taking of the lock; stops at the first job that finds no
    // queue node. Returns how many were queued; `sleeping` as for Enqueue.
    uint32_t EnqueueBatch(Job* const* jobs, uint32_t count, bool* sleeping);
    // Moves a job whose prerequisites are done from the waiting to the ready queue.
    bool MoveToReady(Job* job, bool* sleeping);
    // Removes a given stealable job from the ready queue.
    bool Take(Job* job);
    // Removes a job whose prerequisites are done from the waiting queue, so that the thread that
    // completed its last prerequisite can run it; false when it is not there.
    bool TakeWaiting(Job* job);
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
    // The running job's cost becomes `next` (a job handed to this worker directly).
    void ReplaceRunningCost(uint64_t* cost, uint64_t next);
    // Runs a job with the hooks, then every job handed to this worker by the ones it completed.
    void RunJobs(Job* job, uint64_t* cost, Hooks& hooks);

    // Set once before the thread starts; read only by the worker and the pool.
    uint32_t m_index;
    WakeEventSet* m_wakeEvents;
    const JobWorkerPool* m_pool;
    bool m_valid = false;
    // Written by the worker alone.
    std::atomic<uint64_t> m_jobsRun{0};

    // Everything below is guarded by the lock (the counters are also read without it). It lives
    // on cache lines of its own, so that pushers and thieves of this worker do not fight over a
    // line with the worker's other fields or with a neighbouring worker.
    alignas(64) SpinLock m_lock;
    uint32_t m_sleeping = 0;
    // Readable without the lock: lets an idle worker notice new work before it goes to sleep.
    std::atomic<uint32_t> m_readyCount{0};
    std::atomic<uint32_t> m_stealable{0};
    std::atomic<uint64_t> m_load{0};
    JobQueue m_ready;
    JobQueue m_waiting;
    Callable<void(uint32_t)> m_idleFunction;
    Callable<void(uint32_t, Job*)> m_beforeRun;
    Callable<void(uint32_t, Job*)> m_afterRun;
};
