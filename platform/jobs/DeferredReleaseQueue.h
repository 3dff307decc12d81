#pragma once
// DeferredReleaseQueue: keeps released objects for four platform ticks and then destroys them,
// either in a job on the lowest-priority pool or on the main thread. An object entered during
// frame N is destroyed during the tick of frame N + 3 (the fourth tick after it was entered).
//
// One instance, reached through Get(); created with the job pools, ticked once per frame by the
// platform tick on the main thread, flushed at shutdown and destroyed before the pools stop.
// Enqueue and ReleaseOnMainThread may be called from any thread: the lists are guarded by the
// queue's lock. Job-released objects are destroyed on the release pool outside the lock.
#include <cstdint>

#include "host/sync/CriticalSection.h"
#include "platform/core/Result.h"
#include "platform/jobs/CallableJobs.h"

class DeferredReleasable;
class JobWorkerPool;

class DeferredReleaseQueue {
public:
    static constexpr uint32_t kFrameSlots = 4;
    static constexpr uint32_t kReleaseJobs = 16;

    // Creates the queue bound to the release pool; false when one exists or memory is lacking.
    static bool Create(JobWorkerPool* releasePool);
    // Waits for the release jobs and destroys the queue (objects still held are not destroyed:
    // Flush first).
    static void Destroy();
    static DeferredReleaseQueue* Get();

    // Hands an object over for destruction in a job four ticks from now. Without a queue (before
    // start-up, after shutdown) the object is prepared when asked and destroyed at once.
    static Result Enqueue(DeferredReleasable* object, bool needsPreparation);
    // Hands an object (already prepared by its owner) over for destruction on the main thread.
    static void ReleaseOnMainThread(DeferredReleasable* object);

    // Once per platform tick, on the main thread.
    void Tick();
    // Ticks until every list is empty (or stops shrinking).
    void Flush();

    // Non-empty chains, for Flush and for tests.
    uint32_t CountNonEmptyChains();

    DeferredReleaseQueue(const DeferredReleaseQueue&) = delete;
    DeferredReleaseQueue& operator=(const DeferredReleaseQueue&) = delete;

private:
    explicit DeferredReleaseQueue(JobWorkerPool* releasePool);
    ~DeferredReleaseQueue();

    static void DestroyChain(DeferredReleasable* first);
    static void Push(DeferredReleasable*& chain, DeferredReleasable* object);
    // Puts `incoming` in front of `list`, preparing each object first when asked.
    static void Splice(DeferredReleasable*& incoming, DeferredReleasable*& list, bool prepare);

    host::CriticalSection m_lock;
    JobWorkerPool* m_releasePool;
    DeferredReleasable* m_jobLists[kFrameSlots] = {};
    DeferredReleasable* m_mainLists[kFrameSlots] = {};
    DeferredReleasable* m_incomingJob = nullptr;
    DeferredReleasable* m_incomingMain = nullptr;
    uint32_t m_currentSlot = 0;
    uint32_t m_oldestSlot = 1;
    ContextEventJob m_releaseJobs[kReleaseJobs];
    uint32_t m_nextJob = 0;
};
