#pragma once
// Job: the unit of work that a JobWorkerPool runs. A job may wait for other jobs (its
// prerequisites); it is ready when all of them are done. Completing a job hands each dependent
// whose last prerequisite this was to the pool it was queued on, sets the optional completion
// event and calls the optional completion function. A done job can be re-armed and run again.
//
// State: 0 idle, 1 queued or running, 2 done. Counters, state, worker index and scheduler are
// atomic; the prerequisite and dependent lists are changed only while neither job is queued
// (AddPrerequisite refuses queued jobs, Rearm runs on done ones). The owner keeps a job alive
// while any neighbour in its graph can still run.
#include <atomic>
#include <cstdint>

#include "host/cpu/CpuPrefetch.h"
#include "platform/jobs/Callable.h"
#include "platform/jobs/RecyclingList.h"

namespace host {
class Event;
}
class JobWorkerPool;
class JobQueue;

enum : uint32_t {
    kJobIdle = 0,
    kJobQueued = 1,
    kJobDone = 2,
};

class Job {
public:
    explicit Job(host::Event* completionEvent = nullptr);
    virtual ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Makes a done job runnable again; its dependents wait for it again.
    virtual void Rearm();
    virtual bool IsReady() const { return PendingOf(m_counts.load(std::memory_order_acquire)) == 0; }
    // Every concrete job calls Complete at the end of its run.
    virtual void Run() = 0;
    // Hands ready dependents to their pools, signals, returns the previous state.
    virtual uint32_t Complete();
    virtual bool IsDone() const { return m_state.load(std::memory_order_acquire) == kJobDone; }
    // This job will wait for `other`. Refused for null, self, or when either job is queued.
    virtual bool AddPrerequisite(Job* other);
    // Average run time in counter ticks, at least 1 (also for a job that never ran); the job's
    // load-balancing cost.
    virtual uint64_t GetAverageRunTicks() const;
    // Busy-waits while the job is queued or running.
    virtual void WaitUntilDone();

    // When the job is ready, queued, stealable and known to a pool, takes it out of its worker's
    // ready queue so that the caller can run it; true when taken.
    bool TryClaim();

    uint32_t GetState() const { return m_state.load(std::memory_order_acquire); }
    uint32_t GetPendingPrerequisites() const { return PendingOf(m_counts.load(std::memory_order_acquire)); }
    int32_t GetWorkerIndex() const { return m_workerIndex.load(std::memory_order_acquire); }
    JobWorkerPool* GetScheduler() const { return m_scheduler.load(std::memory_order_acquire); }
    bool IsStealable() const { return m_stealable; }
    void SetStealable(bool stealable) { m_stealable = stealable; }
    host::Event* GetCompletionEvent() const { return m_completionEvent; }
    void SetCompletionFunction(const Callable<void()>& function) { m_completionFunction = function; }
    uint64_t GetRunTicks() const { return m_runTicks.load(std::memory_order_relaxed); }
    uint64_t GetRunCount() const { return m_runCount.load(std::memory_order_relaxed); }
    uint32_t GetPrerequisiteCount() const { return m_prerequisites.Count(); }
    uint32_t GetDependentCount() const { return m_dependents.Count(); }

    // Used by the pools when they queue a job.
    void SetQueued(int32_t workerIndex, JobWorkerPool* scheduler);
    // As SetQueued without its fence: for a pool that queues a group of jobs and fences once
    // after the whole group, before it looks at whether they are ready.
    void AssignQueue(int32_t workerIndex, JobWorkerPool* scheduler) {
        m_workerIndex.store(workerIndex, std::memory_order_relaxed);
        m_scheduler.store(scheduler, std::memory_order_relaxed);
    }
    // Starts fetching the state's cache line for writing: a hint before MarkQueued.
    void PrepareToQueue() const { host::PrefetchForWrite(&m_state); }
    bool MarkQueued() {
        uint32_t expected = kJobIdle;
        return m_state.compare_exchange_strong(expected, kJobQueued, std::memory_order_acq_rel);
    }
    // A queued job that was not ready is parked on its worker until its last prerequisite
    // completes. Park answers false when that happened meanwhile and the caller (the queueing
    // worker) keeps the job as ready; true when it stays parked or the completing thread has
    // already taken it. Exactly one side wins a given job: see TryUnpark.
    bool Park() {
        m_parked.store(1, std::memory_order_seq_cst);
        if (PendingOf(m_counts.load(std::memory_order_seq_cst)) != 0) {
            return true;
        }
        return !TryUnpark();
    }
    // Takes a parked job out of parking; true for the one caller that did.
    bool TryUnpark() { return m_parked.exchange(0, std::memory_order_seq_cst) != 0; }

protected:
    // For jobs that end a run without completing (they wait for more work): the job becomes
    // idle again, keeping its prerequisites, so that it can be queued anew.
    void ReturnToIdle() { m_state.store(kJobIdle, std::memory_order_release); }
    // Adds one measured run to the statistics.
    // Only the running worker writes them; the pools read them to weigh queued jobs.
    void AddRunTicks(uint64_t ticks) {
        m_runTicks.store(m_runTicks.load(std::memory_order_relaxed) + ticks, std::memory_order_relaxed);
        m_runCount.store(m_runCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }

private:
    friend class JobQueue;

    std::atomic<uint64_t> m_runTicks{0};
    std::atomic<uint64_t> m_runCount{0};
    std::atomic<uint32_t> m_state{kJobIdle};
    // Two counts in one word, so that a reader sees both at one instant. The low half is the
    // number of prerequisites not done (the job is ready at 0). The high half is the number of
    // prerequisites not yet through with this job: a completing prerequisite lowers the low half,
    // hands the job over, and only then lowers the high half. A prerequisite that is re-armed
    // raises both at once. So the halves differ exactly while some hand-over is still in
    // progress, and that (never a prerequisite re-armed after this job was released) is what a
    // completing job waits out.
    static constexpr uint64_t kPendingUnit = 1;
    static constexpr uint64_t kCompletingUnit = uint64_t{1} << 32;
    static constexpr uint64_t kLinkUnit = kPendingUnit | kCompletingUnit;
    static uint32_t PendingOf(uint64_t counts) { return static_cast<uint32_t>(counts); }
    static bool HandOverInProgress(uint64_t counts) { return static_cast<uint32_t>(counts >> 32) != PendingOf(counts); }
    std::atomic<uint64_t> m_counts{0};
    std::atomic<int32_t> m_workerIndex{-1};
    std::atomic<JobWorkerPool*> m_scheduler{nullptr};
    std::atomic<uint32_t> m_parked{0};
    // Links of the worker queue that holds the job, guarded by that worker's lock. A job is in at
    // most one queue at a time, so the queues need no nodes of their own.
    Job* m_queuePrevious = nullptr;
    Job* m_queueNext = nullptr;
    const JobQueue* m_queue = nullptr;
    RecyclingList<Job*> m_dependents;
    RecyclingList<Job*> m_prerequisites;
    Callable<void()> m_completionFunction;
    host::Event* m_completionEvent;
    bool m_stealable = false;
};
