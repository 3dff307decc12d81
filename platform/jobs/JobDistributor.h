#pragma once
// JobDistributor: load queries and stealing over one pool's workers. Embedded in the pool.
// Loads are read without the workers' locks (a slightly stale load only skews the choice);
// taking a job locks its worker.
#include <atomic>
#include <cstdint>

class Job;
class JobWorker;
class JobWorkerPool;

class JobDistributor {
public:
    virtual ~JobDistributor() = default;

    void Attach(JobWorkerPool* pool, JobWorker** workers, uint32_t count) {
        m_pool = pool;
        m_workers = workers;
        m_count = count;
    }
    void Clear() { Attach(nullptr, nullptr, 0); }

    // The first stealable job of the most loaded worker that has any and is worth robbing (see
    // JobWorker::IsWorthRobbing); null when none, or when that worker's lock was busy or every
    // worker that has one is about to take it itself (HasStealable tells these apart).
    virtual Job* TakeStealable();
    // Some worker reports a stealable job in its ready queue.
    bool HasStealable() const;
    // A worker with the smallest load, scanning from the one after the last choice; an awake one
    // before a sleeping one of the same load, an awake worker with load 0 at once; 0 with no
    // workers.
    virtual uint32_t LeastLoaded() const;
    // The first worker with the largest load; -1 with no workers.
    virtual int32_t MostLoaded() const;

private:
    JobWorkerPool* m_pool = nullptr;
    JobWorker** m_workers = nullptr;
    uint32_t m_count = 0;
    // Written by every push: on a line of its own, away from the fields the idle workers read
    // when they look for jobs to steal.
    alignas(64) mutable std::atomic<uint32_t> m_lastChoice{0};
};
