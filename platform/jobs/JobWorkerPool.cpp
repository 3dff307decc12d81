#include "platform/jobs/JobWorkerPool.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <thread>

#include "host/cpu/CpuPause.h"
#include "host/sync/Event.h"
#include "platform/jobs/CallableJobs.h"
#include "platform/jobs/Job.h"
#include "platform/jobs/JobClock.h"
#include "platform/jobs/JobHandOff.h"
#include "platform/jobs/JobMemory.h"
#include "platform/jobs/JobWorker.h"
#include "platform/jobs/ProcessorSets.h"

namespace {

constexpr uint32_t kDefaultCap = 32;
// A batch push hands out its jobs in groups of this many, reading the workers' loads once per
// group; pools with more workers than kMaxBatchWorkers push one job at a time.
constexpr uint32_t kBatchGroup = 256;
constexpr uint32_t kMaxBatchWorkers = 64;

}  // namespace

uint32_t ComputeJobWorkerCount(uint32_t requested, uint32_t cap, uint32_t logicalProcessors) {
    if (cap == 0) {
        cap = kDefaultCap;
    }
    uint32_t count = requested;
    if (count == 0) {
        count = logicalProcessors < 3 ? 1 : logicalProcessors - 2;
    }
    return std::min(count, cap);
}

JobWorkerPool::JobWorkerPool() = default;

JobWorkerPool::~JobWorkerPool() {
    // Owners stop the pool first; a pool destroyed while running would leave its threads
    // working on freed queues, so it is stopped here instead.
    Stop();
}

bool JobWorkerPool::Start(int32_t priority, uint32_t workerCount, uint32_t cap) {
    if (m_workerCount != 0) {
        return false;
    }
    const uint32_t count = ComputeJobWorkerCount(workerCount, cap, GetLogicalProcessorCount());
    CalibrateJobClock();

    if (!m_wakeEvents.Create(count)) {
        return false;
    }
    m_workers = static_cast<JobWorker**>(AllocateJobMemory(sizeof(JobWorker*) * count, alignof(JobWorker*)));
    if (m_workers == nullptr) {
        m_wakeEvents.Destroy();
        return false;
    }
    std::fill(m_workers, m_workers + count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        void* memory = AllocateJobMemory(sizeof(JobWorker), alignof(JobWorker));
        JobWorker* worker = memory != nullptr ? ::new (memory) JobWorker(i, &m_wakeEvents, this) : nullptr;
        if (worker == nullptr || !worker->IsValid()) {
            if (worker != nullptr) {
                worker->~JobWorker();
                FreeJobMemory(worker, sizeof(JobWorker), alignof(JobWorker));
            }
            DestroyWorkers(count);
            return false;
        }
        m_workers[i] = worker;
    }
    m_workerCount = count;
    for (uint32_t i = 0; i < count; ++i) {
        if (!m_workers[i]->Start(priority, 0, 0)) {
            Stop();
            return false;
        }
    }
    m_distributor.Attach(this, m_workers, count);
    // Start returns only once every worker has run a job: the threads are up and looping.
    if (!RunOnEveryWorker(Callable<void(uint32_t*, uint64_t*)>(), 0)) {
        Stop();
        return false;
    }
    return true;
}

bool JobWorkerPool::RunOnEveryWorker(const Callable<void(uint32_t*, uint64_t*)>& function, uint64_t value) {
    WorkerEventJob job;
    job.SetFunction(function);
    for (uint32_t i = 0; i < m_workerCount; ++i) {
        job.Rearm();
        job.SetValues(i, value);
        if (!PushToWorker(i, &job)) {
            return false;
        }
        job.Wait();
    }
    return true;
}

void JobWorkerPool::Stop() {
    if (m_workers == nullptr) {
        return;
    }
    if (m_workerCount != 0) {
        // Each worker first drains what was queued on it before this job.
        EventJob drain;
        for (uint32_t i = 0; i < m_workerCount; ++i) {
            if (!m_workers[i]->IsStarted()) {
                continue;
            }
            drain.Rearm();
            if (PushToWorker(i, &drain)) {
                drain.Wait();
            }
        }
    }
    for (uint32_t i = 0; i < m_workerCount; ++i) {
        JobWorker* worker = m_workers[i];
        if (worker->IsStarted()) {
            worker->RequestStop();
            m_wakeEvents.Set(i);
            worker->WaitFinished();
        }
    }
    DestroyWorkers(m_workerCount);
}

void JobWorkerPool::DestroyWorkers(uint32_t count) {
    m_distributor.Clear();
    if (m_workers != nullptr) {
        for (uint32_t i = 0; i < count; ++i) {
            if (m_workers[i] != nullptr) {
                m_workers[i]->~JobWorker();
                FreeJobMemory(m_workers[i], sizeof(JobWorker), alignof(JobWorker));
            }
        }
        FreeJobMemory(m_workers, sizeof(JobWorker*) * count, alignof(JobWorker*));
        m_workers = nullptr;
    }
    m_wakeEvents.Destroy();
    m_workerCount = 0;
}

bool JobWorkerPool::QueueJob(uint32_t index, Job* job, bool wake) {
    if (job == nullptr || m_workerCount == 0 || (index >= m_workerCount && index != kLeastLoadedWorker)) {
        return false;
    }
    // The job's line and the worker's queue line are usually in other processors' caches (the
    // job ran elsewhere, the worker pops its queue): ask for both now, so that the transfers
    // overlap instead of one waiting for the other. The least loaded worker is chosen while the
    // job's line is on its way (the choice fetches the first worker it looks at for writing);
    // claiming the job first would make the two transfers wait for each other.
    job->PrepareToQueue();
    if (index == kLeastLoadedWorker) {
        index = m_distributor.LeastLoaded();
    } else {
        m_workers[index]->PrepareToEnqueue();
    }
    if (!job->MarkQueued()) {
        return false;
    }
    job->SetQueued(static_cast<int32_t>(index), this);
    bool sleeping = false;
    m_workers[index]->Enqueue(job, &sleeping);
    if (wake && sleeping) {
        m_wakeEvents.Set(index);
    }
    return true;
}

bool JobWorkerPool::PushToWorker(uint32_t index, Job* job) { return QueueJob(index, job, true); }

bool JobWorkerPool::Push(Job* job) { return QueueJob(kLeastLoadedWorker, job, true); }

uint32_t JobWorkerPool::PushBatch(Job* const* jobs, uint32_t count) {
    if (jobs == nullptr || m_workerCount == 0) {
        return 0;
    }
    if (m_workerCount > kMaxBatchWorkers) {
        uint32_t pushed = 0;
        for (uint32_t i = 0; i < count; ++i) {
            pushed += Push(jobs[i]) ? 1 : 0;
        }
        return pushed;
    }
    uint32_t pushed = 0;
    Job* group[kBatchGroup];
    uint8_t workers[kBatchGroup];
    uint64_t loads[kMaxBatchWorkers];
    for (uint32_t first = 0; first < count;) {
        for (uint32_t w = 0; w < m_workerCount; ++w) {
            loads[w] = m_workers[w]->GetLoad();
        }
        // Claim the next group of idle jobs and give each to the least loaded worker so far.
        uint32_t size = 0;
        for (; first < count && size < kBatchGroup; ++first) {
            Job* job = jobs[first];
            if (job == nullptr || !job->MarkQueued()) {
                continue;
            }
            uint32_t best = 0;
            for (uint32_t w = 1; w < m_workerCount; ++w) {
                if (loads[w] < loads[best]) {
                    best = w;
                }
            }
            loads[best] += job->GetAverageRunTicks();
            job->AssignQueue(static_cast<int32_t>(best), this);
            group[size] = job;
            workers[size] = static_cast<uint8_t>(best);
            ++size;
        }
        if (size == 0) {
            continue;
        }
        // One fence for the group: see Job::SetQueued.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        // Jobs that wait for others are parked first, in the batch's order and without locks,
        // so that a chain handed out in one batch is parked link after link ahead of the thread
        // that runs it: each link then finds the next one parked and runs it itself. Parking
        // them worker by worker would leave most links unparked when their prerequisite
        // completes, and each would then travel through a ready queue.
        uint32_t readyCount = 0;
        for (uint32_t i = 0; i < size; ++i) {
            if (m_workers[workers[i]]->TryPark(group[i])) {
                ++pushed;
                continue;
            }
            group[readyCount] = group[i];
            workers[readyCount] = workers[i];
            ++readyCount;
        }
        // Sort the ready jobs by worker (keeping the order within each worker) so that each
        // worker takes its slice under one taking of its lock.
        uint32_t starts[kMaxBatchWorkers + 1] = {};
        for (uint32_t i = 0; i < readyCount; ++i) {
            ++starts[workers[i] + 1];
        }
        for (uint32_t w = 0; w < m_workerCount; ++w) {
            starts[w + 1] += starts[w];
        }
        Job* sorted[kBatchGroup];
        uint32_t next[kMaxBatchWorkers];
        std::copy(starts, starts + m_workerCount, next);
        for (uint32_t i = 0; i < readyCount; ++i) {
            sorted[next[workers[i]]++] = group[i];
        }
        for (uint32_t w = 0; w < m_workerCount; ++w) {
            const uint32_t assigned = starts[w + 1] - starts[w];
            if (assigned == 0) {
                continue;
            }
            bool sleeping = false;
            m_workers[w]->EnqueueReady(sorted + starts[w], assigned, &sleeping);
            pushed += assigned;
            if (sleeping) {
                m_wakeEvents.Set(w);
            }
        }
    }
    return pushed;
}

bool JobWorkerPool::QueueToWorker(uint32_t index, Job* job) {
    return QueueJob(index < m_workerCount ? index : kLeastLoadedWorker, job, false);
}

bool JobWorkerPool::Queue(Job* job) { return QueueJob(kLeastLoadedWorker, job, false); }

void JobWorkerPool::WakeAll() {
    for (uint32_t i = 0; i < m_workerCount; ++i) {
        m_wakeEvents.Set(i);
    }
}

void JobWorkerPool::MakeReady(uint32_t index, Job* job) {
    // Only the thread that takes the job out of parking moves it on; a job the queueing thread
    // found ready itself was never parked.
    if (index >= m_workerCount || !job->TryUnpark()) {
        return;
    }
    // The thread that completed the last prerequisite runs a stealable dependent itself when it
    // loops over this pool's jobs: the same as moving the job to the ready queue and stealing it
    // at once, without the queue round trip, the job's worker's lock and another thread picking
    // it up cold.
    if (job->IsStealable() && JobHandOffScope::CanAccept(this)) {
        m_workers[index]->ReleaseWaiting(job);
        JobHandOffScope::Give(job);
        return;
    }
    bool sleeping = false;
    m_workers[index]->MoveToReady(job, &sleeping);
    if (sleeping) {
        m_wakeEvents.Set(index);
    }
}

void JobWorkerPool::HelpWhileStealable() {
    for (;;) {
        if (Job* job = m_distributor.TakeStealable()) {
            RunHelping(job);
        } else if (m_distributor.HasStealable()) {
            // The worker that has one was busy with its lock: try again.
            host::PauseProcessor();
        } else {
            return;
        }
    }
}

void JobWorkerPool::RunHelping(Job* job) {
    while (job != nullptr) {
        job->Run();
        job = JobHandOffScope::Take();
    }
}

bool JobWorkerPool::TakeJob(uint32_t index, Job* job) {
    return index < m_workerCount && m_workers[index]->Take(job);
}

JobWorker* JobWorkerPool::GetWorker(uint32_t index) const {
    return index < m_workerCount ? m_workers[index] : nullptr;
}

bool JobWorkerPool::RunWhile(Callable<bool()> condition, bool sleep) {
    const JobHandOffScope handOff(this);
    bool helping = true;
    bool answer;
    while ((answer = condition())) {
        if (helping) {
            if (Job* job = m_distributor.TakeStealable()) {
                RunHelping(job);
                continue;
            }
            // A thief skips a busy lock; the helper stops only when there is nothing to take.
            if (m_distributor.HasStealable()) {
                host::PauseProcessor();
                continue;
            }
            helping = false;
        }
        if (sleep) {
            std::this_thread::yield();
        } else {
            host::PauseProcessor();
        }
    }
    return answer;
}

bool JobWorkerPool::HelpThenCall(Callable<bool()> function) {
    {
        const JobHandOffScope handOff(this);
        HelpWhileStealable();
    }
    return function();
}

void JobWorkerPool::HelpThenWait(Job* job) {
    {
        const JobHandOffScope handOff(this);
        HelpWhileStealable();
    }
    if (job == nullptr) {
        return;
    }
    // An event job is waited for through its event first, then its done state.
    if (host::Event* event = job->GetCompletionEvent(); event != nullptr && job->GetState() == kJobQueued) {
        event->Wait();
    }
    job->WaitUntilDone();
}

void JobWorkerPool::WaitIdle() {
    for (uint32_t i = 0; i < m_workerCount; ++i) {
        while (!m_workers[i]->IsIdle()) {
            std::this_thread::yield();
        }
    }
}

void JobWorkerPool::SetAffinity(uint32_t processorSet) {
    for (uint32_t i = 0; i < m_workerCount; ++i) {
        m_workers[i]->SetAffinity(~0ull, processorSet);
    }
}

void JobWorkerPool::EnableWorkStealing() {
    for (uint32_t i = 0; i < m_workerCount; ++i) {
        m_workers[i]->SetIdleFunction(Callable<void(uint32_t)>::FromMethod<JobWorkerPool, &JobWorkerPool::StealFor>(this));
    }
}

void JobWorkerPool::SetRunHooks(const Callable<void(uint32_t, Job*)>& beforeRun,
                                const Callable<void(uint32_t, Job*)>& afterRun) {
    for (uint32_t i = 0; i < m_workerCount; ++i) {
        m_workers[i]->SetRunHooks(beforeRun, afterRun);
    }
}

void JobWorkerPool::StealFor(uint32_t index) {
    Job* job = m_distributor.TakeStealable();
    if (job == nullptr) {
        return;
    }
    // The job was queued and stays so; move it to this worker without a state change. It is
    // ready, so no prerequisite can be handing it over: no fence needed.
    job->AssignQueue(static_cast<int32_t>(index), this);
    bool sleeping = false;
    m_workers[index]->Enqueue(job, &sleeping);
}
