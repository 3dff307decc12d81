#pragma once
// JobWorkerPool: runs jobs on a fixed set of worker threads. Each worker has its own lock, a
// ready queue, its waiting jobs (queued jobs whose prerequisites are not done, parked until the
// last one completes) and a load, the sum of the average run times of its queued jobs. Push puts
// a job on the least loaded worker and wakes it; idle workers steal stealable jobs from the most
// loaded worker; a thread that waits can help by running stealable jobs itself. The thread that
// completes a job's last prerequisite may run a stealable dependent itself, next. No lock is
// shared by all workers.
//
// Lifetime: constructed empty -> Start (every worker has run one job) -> Push/Queue ...
// -> Stop (ready queues drained, threads joined) -> destroyed. Owners stop the pool before they
// destroy it; the destructor stops a pool that is still running rather than leave its threads
// on freed memory.
// Thread-safety: every operation but Start, Stop and the set-up calls may come from any thread.
#include <cstdint>

#include "platform/jobs/Callable.h"
#include "platform/jobs/ProcessorSets.h"
#include "platform/jobs/JobDistributor.h"
#include "platform/jobs/WakeEventSet.h"

class Job;
class JobWorker;

// The worker index of the calling thread inside its pool's loop; -1 on other threads.
int32_t GetCurrentJobWorkerIndex();

// Workers a pool starts: the requested count, or logical processors - 2 (at least 1) when 0;
// never more than the cap (32 when 0).
uint32_t ComputeJobWorkerCount(uint32_t requested, uint32_t cap, uint32_t logicalProcessors);


class JobWorkerPool {
public:
    JobWorkerPool();
    virtual ~JobWorkerPool();
    JobWorkerPool(const JobWorkerPool&) = delete;
    JobWorkerPool& operator=(const JobWorkerPool&) = delete;

    // workerCount 0: logical processors - 2 (at least 1); cap 0: 32.
    virtual bool Start(int32_t priority, uint32_t workerCount, uint32_t cap);
    virtual void Stop();
    virtual uint32_t GetWorkerCount() const { return m_workerCount; }
    virtual bool PushToWorker(uint32_t index, Job* job);
    virtual bool Push(Job* job);
    // As PushToWorker without waking; an index beyond the workers means the least loaded.
    virtual bool QueueToWorker(uint32_t index, Job* job);
    virtual bool Queue(Job* job);
    // Pushes many jobs at once, the way a fan-out hands out its pieces: each job goes to the least
    // loaded worker, judged from the loads read once per group of jobs plus what this call has
    // added, and each worker's lock is taken once per group. Jobs that are not idle are skipped.
    // Returns how many jobs were queued.
    uint32_t PushBatch(Job* const* jobs, uint32_t count);
    virtual void WakeAll();
    // While `condition` answers true: helps with stealable jobs while there are any, then
    // yields (sleep) or pauses. Returns the condition's last answer.
    virtual bool RunWhile(Callable<bool()> condition, bool sleep);
    // Runs stealable jobs until none is left, then returns `function`'s answer.
    virtual bool HelpThenCall(Callable<bool()> function);
    // Runs stealable jobs until none is left, then waits for `job`.
    virtual void HelpThenWait(Job* job);
    // Returns when every worker sleeps with both queues empty.
    virtual void WaitIdle();
    // A queued job's last prerequisite completed: move it to the ready queue.
    virtual void MakeReady(uint32_t index, Job* job);
    // Takes a stealable job out of a worker's ready queue; true when it was there.
    virtual bool TakeJob(uint32_t index, Job* job);
    virtual JobWorker* GetWorker(uint32_t index) const;

    // Every worker thread's affinity becomes all processors of the set (kProcessorSet...).
    void SetAffinity(uint32_t processorSet);
    // Every worker steals from the others when it runs out of work.
    void EnableWorkStealing();
    // Called with (worker index, job) around each job; empty by default.
    void SetRunHooks(const Callable<void(uint32_t, Job*)>& beforeRun, const Callable<void(uint32_t, Job*)>& afterRun);

    // Runs `function` (value32 = worker index, value64 = `value`) once on every worker, one worker
    // at a time, waiting for each; false when a worker could not take the job.
    bool RunOnEveryWorker(const Callable<void(uint32_t*, uint64_t*)>& function, uint64_t value);

    // The idle function installed by EnableWorkStealing.
    void StealFor(uint32_t index);

    JobDistributor& GetDistributor() { return m_distributor; }

private:
    // Runs a job on the calling (helping) thread, then every job handed to it by the ones it
    // completed.
    void RunHelping(Job* job);
    // Runs stealable jobs on the calling thread until no worker has one left.
    void HelpWhileStealable();
    // The worker index QueueJob reads as "the least loaded worker".
    static constexpr uint32_t kLeastLoadedWorker = UINT32_MAX;
    // Claims an idle job and queues it on worker `index` (kLeastLoadedWorker: the least loaded
    // one); false for a job that is not idle or a bad index.
    bool QueueJob(uint32_t index, Job* job, bool wake);
    void DestroyWorkers(uint32_t count);

    JobWorker** m_workers = nullptr;
    uint32_t m_workerCount = 0;
    WakeEventSet m_wakeEvents;
    JobDistributor m_distributor;
};
