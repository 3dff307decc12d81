#pragma once
// JobWorker: one worker thread of a JobWorkerPool with its own lock, ready queue (first in,
// first out), waiting jobs and load. The pool and its distributor reach into the worker under
// its lock; the worker loop runs ready jobs, calls its idle function (work stealing) when it runs
// out, polls briefly for new work and then sleeps on its wake event after reporting that it
// sleeps, so no wake-up is lost.
//
// Waiting jobs (queued here while a prerequisite is not done) are parked on the job itself and
// only counted here: the thread that completes the last prerequisite takes the job out of
// parking without this worker's lock, and either moves it to this worker's ready queue or, when
// it may, runs it itself.
#include <atomic>
#include <cstdint>

#include "host/cpu/CpuPrefetch.h"
#include "platform/jobs/Callable.h"
#include "platform/jobs/IdleSpin.h"
#include "platform/jobs/JobQueue.h"
#include "platform/jobs/SpinLock.h"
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

    // The queues take no memory of their own, so a worker is always ready to start.
    bool IsValid() const { return true; }
    void Run() override;

    uint32_t GetIndex() const { return m_index; }
    // Queued ready jobs and the running one, plus the parked ones.
    uint64_t GetLoad() const {
        // What left parking is read first: every cost counted out was counted in before.
        const uint64_t out = m_unparked.load.load(std::memory_order_acquire);
        return m_load.load(std::memory_order_relaxed) + (m_parked.load.load(std::memory_order_relaxed) - out);
    }
    uint32_t GetStealableCount() const { return m_stealable.load(std::memory_order_relaxed); }
    // The sleeping flag read without the lock: a hint for choosing a worker, not for waking one.
    bool ReportsSleeping() const { return m_sleeping.load(std::memory_order_relaxed) != 0; }
    // Whether a thief gains anything by taking this worker's stealable jobs at `now` (job
    // clock): not while the worker polls its ready queue, nor while it runs a job that started
    // less than `patience` ago with at most one job queued behind it, since the worker takes
    // that job itself within moments and a thief would only get in its way. A worker that
    // sleeps, runs a long job or has several jobs waiting is worth robbing.
    bool IsWorthRobbing(int64_t now, int64_t patience) const {
        if (m_polling.load(std::memory_order_relaxed) != 0) {
            return false;
        }
        const int64_t since = m_runningSince.load(std::memory_order_relaxed);
        return since == 0 || now - since > patience || m_readyCount.load(std::memory_order_relaxed) > 1;
    }

    // Starts fetching the queue line (lock, counts, load) for writing: a hint before Enqueue.
    void PrepareToEnqueue() const { host::PrefetchForWrite(&m_lock); }
    // Queues a job: a ready one under the lock, one that is not ready parked without it.
    // `sleeping` tells whether the worker reported sleeping when a ready job was queued (so it
    // needs a wake-up). Always true.
    bool Enqueue(Job* job, bool* sleeping);
    // Parks a job that is not ready (without the lock); false when it is ready, or became ready
    // while being parked, and must join a ready queue instead.
    bool TryPark(Job* job);
    // Appends ready jobs to the ready queue in order, under one taking of the lock; `sleeping`
    // as for Enqueue.
    void EnqueueReady(Job* const* jobs, uint32_t count, bool* sleeping);
    // These take the worker's lock.
    // A job parked here whose parking the caller ended (Job::TryUnpark) joins the ready queue.
    void MoveToReady(Job* job, bool* sleeping);
    // Removes a given stealable job from the ready queue.
    bool Take(Job* job);
    // Removes the first stealable job of the ready queue; null when there is none or when the
    // lock is busy (thieves do not wait for it).
    Job* TakeFirstStealable();
    bool IsSleeping();
    // Both queues empty and the worker asleep.
    bool IsIdle();

    // Lock-free.
    // A job parked here whose parking the caller ended leaves this worker, to run elsewhere.
    void ReleaseWaiting(Job* job);
    // Jobs this worker has run or is running (its start-up job included).
    uint64_t GetJobsRun() const { return m_jobsRun.load(std::memory_order_acquire); }
    uint32_t GetReadyCount() const { return m_readyCount.load(std::memory_order_acquire); }
    uint32_t GetWaitingCount() const {
        const uint32_t out = m_unparked.count.load(std::memory_order_acquire);
        return m_parked.count.load(std::memory_order_acquire) - out;
    }

    // Both may be set while the worker runs: they are written under the lock, and the loop takes
    // its copies under the lock when they changed.
    void SetIdleFunction(const Callable<void(uint32_t)>& function);
    void SetRunHooks(const Callable<void(uint32_t, Job*)>& beforeRun, const Callable<void(uint32_t, Job*)>& afterRun);

private:
    struct Hooks {
        uint32_t version = 0;
        Callable<void(uint32_t)> idle;
        Callable<void(uint32_t, Job*)> beforeRun;
        Callable<void(uint32_t, Job*)> afterRun;
    };
    // Jobs counted in or out of parking, with their costs: running totals that only grow (with
    // wrap-around), so that the parked count is `in - out`.
    struct ParkingTally {
        std::atomic<uint32_t> count{0};
        std::atomic<uint64_t> load{0};
    };
    // Counts a job in (before it is parked) with its cost, or undoes that when the parking failed.
    void AddWaiting(uint64_t cost);
    void UndoAddWaiting(uint64_t cost);
    // Counts a job whose parking another thread ended out of the parked ones.
    void RemoveWaiting(uint64_t cost);
    // Appends a ready job under the lock.
    void PushReadyLocked(Job* job);
    // Pops the next ready job under the lock; null when none (then `sleeping` may be set).
    // Refreshes the loop's copies of the hooks when they changed.
    Job* NextJob(uint64_t* cost, bool goToSleep, Hooks* hooks);
    // Runs a job with the hooks, then every job handed to this worker by the ones it completed.
    void RunJobs(Job* job, uint64_t* cost, Hooks& hooks);
    // Polls the ready queue with processor pauses (and the idle function now and then) for the
    // budget's window, when the program's awake workers leave it a processor; true when work
    // turned up.
    bool SpinForWork(Hooks& hooks);

    // Set once before the thread starts; read only by the worker and the pool.
    uint32_t m_index;
    WakeEventSet* m_wakeEvents;
    const JobWorkerPool* m_pool;

    // Written by the worker alone, on every job, and read by thieves: a line of its own, so that
    // the worker's bookkeeping never takes the queue line away from a pusher. Polling for work;
    // when the running job started (0 while no job runs); jobs run.
    alignas(64) std::atomic<uint32_t> m_polling{0};
    std::atomic<int64_t> m_runningSince{0};
    std::atomic<uint64_t> m_jobsRun{0};
    // The worker thread's own.
    IdleSpinBudget m_spinBudget;

    // Everything a push touches shares one cache line, so that a push onto this worker moves one
    // line of the worker's (the job's own aside): the pusher reads the load and the sleeping
    // flag to choose, adds to the load, takes the lock, links the job, raises the ready count
    // the idle worker polls and reads the sleeping flag. The lock guards the ready queue, the
    // sleeping flag, the ready and stealable counts and the hooks; the counts are also read
    // without it. The load (of the ready jobs and the running one) is changed with atomic
    // operations, also by threads that do not hold the lock.
    alignas(64) SpinLock m_lock;
    std::atomic<uint32_t> m_sleeping{0};
    std::atomic<uint32_t> m_readyCount{0};
    std::atomic<uint32_t> m_stealable{0};
    std::atomic<uint32_t> m_hooksVersion{0};
    std::atomic<uint64_t> m_load{0};
    JobQueue m_ready;

    // The parked jobs: their count and their share of the load, as what went in (written by the
    // threads that park jobs here) less what came out (written by the threads that take them out
    // of parking), changed without the lock. Neither is on the queue line, which an idle worker
    // polls, and each has a line of its own: while one thread queues a chain link by link on
    // this worker and another runs it, each link is counted in by the first and out by the
    // second, and a shared line would travel between them twice per link.
    alignas(64) ParkingTally m_parked;
    alignas(64) ParkingTally m_unparked;
    alignas(64) Callable<void(uint32_t)> m_idleFunction;
    Callable<void(uint32_t, Job*)> m_beforeRun;
    Callable<void(uint32_t, Job*)> m_afterRun;
};
