#pragma once
// A frame job of the game pool. Its body (a world system's per-frame operation) runs on a
// worker; while it runs it may fan work out into the job's shares, one ParallelSubJob per
// game-pool worker; a finishing job runs after the body and every share, and other jobs wait
// for that finishing job (RunAfter).
//
// Two modes:
//   finishing-job mode - the table jobs of the frame graph, submitted by "Submit " nodes on
//     the main thread (SubmitFrame) and waited for through JoinJobs;
//   counter mode       - the JobTable's main job, which the main thread uses to run a parallel
//     loop synchronously (Run), taking a share itself; shares count a pending counter down.
// Created once, reused every frame; nothing is allocated per frame. Owned by the JobTable.
#include <atomic>
#include <cstdint>

#include "game/jobs/FrameJob.h"
#include "game/jobs/ParallelForContext.h"
#include "platform/core/DeltaTimer.h"
#include "platform/jobs/CallableJobs.h"

class JobWorkerPool;
class ParallelJob;

// One share of a ParallelJob's fan-out: runs the current context over the parent's cursor.
class ParallelSubJob : public ScopedJob {
public:
    ParallelSubJob();
    void Attach(ParallelJob* parent, WorkCursor* cursor);
    void SetContext(ParallelForContext* context) { m_context = context; }

private:
    void RunShare();
    void OnCounterComplete();

    ParallelJob* m_parent = nullptr;
    WorkCursor* m_cursor = nullptr;
    ParallelForContext* m_context = nullptr;
};

class alignas(64) ParallelJob : public FrameJob {
public:
    ParallelJob();
    ~ParallelJob() override;

    // Allocates the shares (and in finishing-job mode the finishing job) and leaves the job
    // done with nothing pending, so that a first Join does not block. False on allocation failure.
    bool Initialize(uint32_t shareCount, bool counterMode, JobWorkerPool* pool);
    // Waits, then frees the shares and the finishing job.
    void Release();

    // Target of a "Submit " node: waits for the previous run, takes the timer, rearms and
    // pushes the job to the game pool.
    void SubmitFrame(DeltaTimer& timer);
    static void SubmitFrameOf(void* job, DeltaTimer& timer) { static_cast<ParallelJob*>(job)->SubmitFrame(timer); }

    // The body fans out: shares 0..count-1 are rearmed (the finishing job waits for them from
    // then on), get the context and are queued with the finishing job, then the pool is woken
    // once.
    void Submit(ParallelForContext* context, JobWorkerPool* pool, uint32_t count, uint32_t flag);
    // Counter mode: runs the loop synchronously; the calling thread takes a share and takes
    // back shares that no worker has started. Returns the context's Finished value.
    int32_t Run(ParallelForContext* context, JobWorkerPool* pool, uint32_t flag);

    // Run on a worker: the body, then (without fan-out) the finishing job.
    void Run() override;
    // Rearms the job and its finishing job; the shares only in counter mode (a frame job's
    // shares are rearmed by its fan-out, so a run without one leaves them done).
    void Rearm() override;
    // This job waits for `other`; a done `other` is rearmed and completed around the link.
    bool AddPrerequisite(Job* other) override;
    // `waiter` (a ParallelJob or JoinJob) waits for this job's finishing job.
    bool RunAfter(Job* waiter);
    // Waits for the run submitted last (counter mode: for every share).
    void Wait();
    // A job rearmed for a submission that never came (state idle): completes it and its
    // finishing job without running the body, so that whatever waits for it goes on.
    // False when the job was not idle.
    bool Skip();

    uint32_t ShareCount() const { return m_shareCount; }
    // A context is attached: posted and not yet finished.
    bool HasPostedContext() const { return m_context.load(std::memory_order_acquire) != nullptr; }
    bool IsCounterMode() const { return m_counterMode; }
    bool IsQueuedFlag() const { return m_queued; }
    Job* FinishingJob() const { return m_finishing; }
    WorkCursor& Cursor() { return m_cursor; }
    JobWorkerPool* Pool() const { return m_pool; }
    const DeltaTimer& Timer() const { return m_timer; }

private:
    friend class ParallelSubJob;
    void Finish();
    int32_t FinishWithResult();
    void FreeShares();

    std::atomic<uint32_t> m_pending{0};
    uint32_t m_shareCount = 0;
    DeltaTimer m_timer;
    ParallelSubJob* m_shares = nullptr;
    ScopedJob* m_finishing = nullptr;
    WorkCursor m_cursor;
    std::atomic<ParallelForContext*> m_context{nullptr};
    JobWorkerPool* m_pool = nullptr;
    bool m_counterMode = false;
    std::atomic<bool> m_fannedOut{false};
    bool m_queued = false;
    int32_t m_lastResult = 0;
};

