#pragma once
// Direct hand-over of a released dependent to the thread that released it.
//
// A thread that runs a pool's jobs in a loop (a worker, or a thread helping while it waits)
// opens a JobHandOffScope for that pool. When a job it runs completes and makes a stealable
// dependent of the same pool ready, the pool may give that dependent to this thread instead of
// moving it to a ready queue: the loop takes it after the run and runs it next, on the same
// thread, without a queue round trip, a wake-up or a cache transfer. One job at a time; further
// dependents released by the same completion go through the queues as usual.
class Job;
class JobWorkerPool;

class JobHandOffScope {
public:
    explicit JobHandOffScope(const JobWorkerPool* pool);
    ~JobHandOffScope();
    JobHandOffScope(const JobHandOffScope&) = delete;
    JobHandOffScope& operator=(const JobHandOffScope&) = delete;

    // True when the calling thread runs `pool`'s jobs in a loop and holds no handed job yet.
    static bool CanAccept(const JobWorkerPool* pool);
    // Gives the calling thread the job to run next (after CanAccept answered true).
    static void Give(Job* job);
    // The job handed to the calling thread, if any; the slot is empty afterwards.
    static Job* Take();

private:
    const JobWorkerPool* m_previousPool;
    Job* m_previousJob;
};
