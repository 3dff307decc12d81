#pragma once
// PhysicsJob and PhysicsJobSet: the jobs that run the physics step's work on a worker pool.
//
// A PhysicsJob is a platform job whose work is a callback record handed to it before each run;
// it measures every run. A PhysicsJobSet owns a fixed number of them (one block from the
// physics world allocator) and a pending counter that each job's completion lowers. The owner
// starts a set (RunSome, RunAll) and waits for it (Wait) on one thread; the jobs run on the
// pool's workers or, when taken back, on the waiting thread.
#include "platform/jobs/Job.h"

#include <atomic>
#include <cstdint>

class Allocator;
class JobWorkerPool;
class PhysicsJobSet;

// The work of a job or of a callback list entry. The job calls
// function(userData, argument, &value1, &value2); nothing runs while userData is null.
struct PhysicsCallback {
    using Function = void (*)(void* userData, void* argument, void* value1, void* value2);
    Function function = nullptr;
    void* userData = nullptr;
    alignas(8) uint8_t argument[16] = {};
};

class PhysicsJob final : public Job {
public:
    PhysicsJob();
    // Waits while the job still runs.
    ~PhysicsJob() override;

    // Runs the callback once (timed), then completes the job.
    void Run() override;
    // Only while the job is not running.
    void SetWork(const PhysicsCallback& callback, uint64_t value1, uint64_t value2);

private:
    friend class PhysicsJobSet;
    PhysicsCallback m_callback;
    uint64_t m_value1 = 0;
    uint64_t m_value2 = 0;
};

class PhysicsJobSet {
public:
    // A set of `count` jobs (0 allowed) from the physics world allocator; null when it cannot
    // be allocated.
    static PhysicsJobSet* Create(int32_t count);
    // Waits for pending jobs, then destroys the jobs (last first) and frees the set.
    static void Destroy(PhysicsJobSet* set);

    // Gives every job that is not running the callback and the owner values, then rearms jobs
    // 0 to n-1 and pushes each to the pool. Without a pool the jobs run here and now.
    void RunSome(const PhysicsCallback& callback, JobWorkerPool* pool, int32_t n);
    // As RunSome for all jobs, queued without waking a worker; the pool is woken once after.
    void RunAll(const PhysicsCallback& callback, JobWorkerPool* pool);
    // Runs every job still queued and not started on this thread, then spins until none is
    // pending.
    void Wait();

    int32_t JobCount() const { return m_count; }
    int32_t Pending() const { return m_pending.load(std::memory_order_acquire); }
    PhysicsJob& JobAt(int32_t i) { return m_jobs[i]; }

    uint64_t ownerValue1 = 0;
    uint64_t ownerValue2 = 0;

    // Made and freed only through Create and Destroy.
    PhysicsJobSet() = default;

private:
    void OnJobDone() { m_pending.fetch_sub(1, std::memory_order_acq_rel); }
    void Start(const PhysicsCallback& callback, JobWorkerPool* pool, int32_t n, bool wakeEach);

    std::atomic<int32_t> m_pending{0};
    int32_t m_count = 0;
    PhysicsJob* m_jobs = nullptr;
    Allocator* m_allocator = nullptr;
};
