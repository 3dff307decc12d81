// The bindless update as jobs: the start and end on the pool's worker 0, a word job per worker.
#include "gpu/BindlessDescriptorTable.h"
#include "platform/jobs/CallableJobs.h"
#include "platform/jobs/JobWorkerPool.h"

#include <memory>
#include <new>
#include <vector>

struct BindlessDescriptorTable::Jobs {
    JobWorkerPool* pool = nullptr;
    std::unique_ptr<EventJob> start;
    std::unique_ptr<EventJob> end;
    std::vector<std::unique_ptr<EventJob>> words;
};

namespace {

enum BindlessStep : uint32_t { kStartStep, kWordStep, kEndStep };

}  // namespace

// One step of the update run by a job (the steps are private to the table).
struct BindlessDescriptorTable::StepCall {
    BindlessDescriptorTable* table;
    uint32_t step;
    void operator()() const
    {
        if (step == kStartStep)
            table->RunStart();
        else if (step == kWordStep)
            table->RunWords();
        else
            table->RunEnd();
    }
};

std::unique_ptr<EventJob> BindlessDescriptorTable::MakeStepJob(BindlessDescriptorTable* table, uint32_t step)
{
    return std::unique_ptr<EventJob>(new (std::nothrow) EventJob(Callable<void()>::FromFunctor(StepCall{table, step})));
}

BindlessDescriptorTable::BindlessDescriptorTable() = default;

BindlessDescriptorTable::~BindlessDescriptorTable()
{
    Shutdown();
}

void BindlessDescriptorTable::Update()
{
    if (!m_initialized)
        return;
    WaitForUpdate();
    // The word group whose releases this update takes: fixed before the jobs can run, since the
    // counter advances as soon as they are queued.
    m_snapshotFrame = m_frameCounter;
    if (m_jobs == nullptr) {
        RunStart();
        RunWords();
        RunEnd();
    } else {
        Jobs& jobs = *m_jobs;
        jobs.start->Rearm();
        for (auto& job : jobs.words)
            job->Rearm();
        jobs.end->Rearm();
        // The lock is left by the thread that took it: start and end run on worker 0.
        jobs.pool->QueueToWorker(0, jobs.start.get());
        for (auto& job : jobs.words)
            jobs.pool->Queue(job.get());
        jobs.pool->QueueToWorker(0, jobs.end.get());
        m_jobsOut = true;
        jobs.pool->WakeAll();
    }
    m_frameCounter = (m_frameCounter + 1) % kReleaseRounds;
    ++m_updates;
}

void BindlessDescriptorTable::WaitForUpdate()
{
    if (!m_jobsOut)
        return;
    m_jobs->end->Wait();
    m_jobsOut = false;
}

void BindlessDescriptorTable::HelpFinishUpdate()
{
    if (!m_jobsOut)
        return;
    m_jobs->pool->HelpThenWait(m_jobs->end.get());
    m_jobsOut = false;
}

bool BindlessDescriptorTable::CreateJobs(JobWorkerPool* pool)
{
    if (pool == nullptr || pool->GetWorkerCount() == 0)
        return true;
    std::unique_ptr<Jobs> jobs(new (std::nothrow) Jobs);
    if (jobs == nullptr)
        return false;
    jobs->pool = pool;
    jobs->start = MakeStepJob(this, kStartStep);
    jobs->end = MakeStepJob(this, kEndStep);
    if (jobs->start == nullptr || jobs->end == nullptr)
        return false;
    for (uint32_t i = 0; i < pool->GetWorkerCount(); ++i) {
        std::unique_ptr<EventJob> word = MakeStepJob(this, kWordStep);
        if (word == nullptr || !word->AddPrerequisite(jobs->start.get()) || !jobs->end->AddPrerequisite(word.get()))
            return false;
        word->SetStealable(true);
        jobs->words.push_back(std::move(word));
    }
    m_jobs = std::move(jobs);
    return true;
}

void BindlessDescriptorTable::DestroyJobs()
{
    m_jobs.reset();
}
