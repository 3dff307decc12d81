#include "game/jobs/ParallelJob.h"

#include <new>
#include <thread>

#include "game/jobs/JobTable.h"
#include "host/cpu/CpuPause.h"
#include "platform/jobs/JobWorkerPool.h"

namespace {

// Spins in rounds of 1, 2, 4 ... 256 pauses, yielding after each full round.
template <class Done>
void SpinUntil(Done done)
{
    for (;;) {
        for (int j = 0; j <= 8; ++j) {
            if (done()) {
                return;
            }
            for (int k = 0; k < (1 << j); ++k) {
                host::PauseProcessor();
            }
        }
        if (done()) {
            return;
        }
        std::this_thread::yield();
    }
}

}  // namespace

// ---- ParallelSubJob ------------------------------------------------------------------------

ParallelSubJob::ParallelSubJob()
{
    SetFunction(Callable<void()>::FromMethod<ParallelSubJob, &ParallelSubJob::RunShare>(this));
    SetStealable(true);
}

void ParallelSubJob::Attach(ParallelJob* parent, WorkCursor* cursor)
{
    m_parent = parent;
    m_cursor = cursor;
    if (parent->IsCounterMode()) {
        SetCompletionFunction(Callable<void()>::FromMethod<ParallelSubJob, &ParallelSubJob::OnCounterComplete>(this));
    }
}

void ParallelSubJob::RunShare()
{
    if (m_context != nullptr && m_cursor != nullptr) {
        m_context->RunShare(*m_cursor);
    }
}

void ParallelSubJob::OnCounterComplete()
{
    m_parent->m_pending.fetch_sub(1, std::memory_order_acq_rel);
}

// ---- ParallelJob ---------------------------------------------------------------------------

ParallelJob::ParallelJob()
{
    SetTimer(&m_timer);
    m_timer.Start();
}

ParallelJob::~ParallelJob()
{
    Release();
    // Whoever still runs this job (a late worker) must be out before the base goes.
    SpinUntil([this] { return GetState() != kJobQueued; });
}

bool ParallelJob::Initialize(uint32_t shareCount, bool counterMode, JobWorkerPool* pool)
{
    m_pool = pool;
    m_counterMode = counterMode;
    m_shares = new (std::nothrow) ParallelSubJob[shareCount == 0 ? 1 : shareCount];
    if (m_shares == nullptr) {
        return false;
    }
    if (!counterMode) {
        m_finishing = new (std::nothrow) ScopedJob(Callable<void()>::FromMethod<ParallelJob, &ParallelJob::Finish>(this));
        if (m_finishing == nullptr) {
            FreeShares();
            return false;
        }
        m_finishing->SetStealable(true);
    }
    m_shareCount = shareCount;
    for (uint32_t i = 0; i < shareCount; ++i) {
        m_shares[i].Attach(this, &m_cursor);
    }
    if (!counterMode) {
        for (uint32_t i = 0; i < shareCount; ++i) {
            m_finishing->AddPrerequisite(&m_shares[i]);
        }
        m_finishing->AddPrerequisite(this);
        // Start done with nothing pending on the finishing job, which is not run.
        Complete();
        for (uint32_t i = 0; i < shareCount; ++i) {
            m_shares[i].Complete();
        }
    }
    return true;
}

void ParallelJob::FreeShares()
{
    delete[] m_shares;
    m_shares = nullptr;
    m_shareCount = 0;
}

void ParallelJob::Release()
{
    if (m_shares == nullptr && m_finishing == nullptr) {
        return;
    }
    Wait();
    delete m_finishing;
    m_finishing = nullptr;
    m_cursor.Reset(nullptr, 0);
    FreeShares();
}

void ParallelJob::Rearm()
{
    Job::Rearm();
    // A frame job's shares stay done until its body fans out (Submit rearms them then): most
    // bodies never do, and a done share holds nothing back, so rearming them here and completing
    // them again after the body would only cost two rounds of counter updates per share.
    if (m_counterMode) {
        for (uint32_t i = 0; i < m_shareCount; ++i) {
            m_shares[i].Rearm();
        }
    }
    if (m_finishing != nullptr) {
        m_finishing->Rearm();
    }
    m_fannedOut.store(false, std::memory_order_release);
}

void ParallelJob::SubmitFrame(DeltaTimer& timer)
{
    Wait();
    m_timer = timer;
    Rearm();
    if (m_pool != nullptr && m_pool->Push(this)) {
        m_queued = true;
    }
}

void ParallelJob::Submit(ParallelForContext* context, JobWorkerPool* pool, uint32_t count, uint32_t flag)
{
    (void)flag;
    if (count > m_shareCount) {
        count = m_shareCount;
    }
    m_context.store(context, std::memory_order_release);
    const bool firstFanOut = !m_fannedOut.exchange(true, std::memory_order_acq_rel);
    for (uint32_t i = 0; i < count; ++i) {
        ParallelSubJob& share = m_shares[i];
        if (firstFanOut && share.IsDone()) {
            // The finishing job waits for the share again. It cannot have started: it also waits
            // for this job, whose body is running the fan-out.
            share.Rearm();
        }
        share.SetContext(context);
        pool->Queue(&share);
    }
    if (!m_counterMode) {
        // Shares past `count` were not rearmed: done, they do not hold the finishing job.
        pool->Queue(m_finishing);
    }
    pool->WakeAll();
}

void ParallelJob::Run()
{
    JobTable* table = g_jobTable;
    const int32_t worker = GetCurrentJobWorkerIndex();
    if (table != nullptr) {
        table->SetCurrentJob(worker, this);
    }
    RunBody();
    if (table != nullptr) {
        table->SetCurrentJob(worker, nullptr);
    }
    const bool fannedOut = m_fannedOut.load(std::memory_order_acquire);
    // Completing releases the finishing job; after a fan-out it may run elsewhere at once and
    // whoever waits may destroy this job, so nothing of it is touched afterwards.
    Complete();
    if (fannedOut) {
        return;
    }
    // Without a fan-out the shares were never rearmed: the finishing job waits for nothing more.
    if (m_finishing != nullptr && m_finishing->GetState() == kJobIdle) {
        m_finishing->Run();
    }
}

bool ParallelJob::Skip()
{
    if (GetState() != kJobIdle || m_counterMode) {
        return false;
    }
    Complete();
    if (m_finishing != nullptr && m_finishing->GetState() == kJobIdle) {
        m_finishing->Run();
    }
    return true;
}

void ParallelJob::Finish() { m_lastResult = FinishWithResult(); }

int32_t ParallelJob::FinishWithResult()
{
    m_cursor.items = nullptr;
    m_cursor.count = 0;
    m_cursor.next.store(0, std::memory_order_release);
    // Only a fan-out gives the shares a context (and it stays set until the next Rearm).
    if (m_fannedOut.load(std::memory_order_acquire)) {
        for (uint32_t i = 0; i < m_shareCount; ++i) {
            m_shares[i].SetContext(nullptr);
        }
    }
    ParallelForContext* context = m_context.exchange(nullptr, std::memory_order_acq_rel);
    if (context != nullptr) {
        return context->Finished(this, m_shareCount, 0);
    }
    return 0;
}

int32_t ParallelJob::Run(ParallelForContext* context, JobWorkerPool* pool, uint32_t flag)
{
    if (m_shareCount == 0) {
        return 0;
    }
    m_pending.exchange(m_shareCount, std::memory_order_acq_rel);
    Rearm();
    Submit(context, pool, m_shareCount - 1, flag);
    ParallelSubJob& last = m_shares[m_shareCount - 1];
    last.SetContext(context);
    last.Run();
    if (m_pending.load(std::memory_order_acquire) != 0) {
        // Do the shares no worker has started ourselves instead of waiting for them.
        for (uint32_t i = 0; i + 1 < m_shareCount; ++i) {
            if (m_shares[i].TryClaim()) {
                m_shares[i].Run();
            }
        }
    }
    Wait();
    return FinishWithResult();
}

void ParallelJob::Wait()
{
    if (m_counterMode) {
        SpinUntil([this] { return m_pending.load(std::memory_order_acquire) == 0; });
        return;
    }
    if (m_queued) {
        SpinUntil([this] { return m_finishing->IsDone(); });
        m_queued = false;
    }
}

bool ParallelJob::AddPrerequisite(Job* other)
{
    if (other == nullptr) {
        return false;
    }
    if (other->IsDone()) {
        other->Rearm();
    }
    const bool linked = Job::AddPrerequisite(other);
    if (linked) {
        // Done afterwards: the waiter has nothing pending from it until it runs again.
        other->Complete();
    }
    return linked;
}

bool ParallelJob::RunAfter(Job* waiter)
{
    if (waiter == nullptr || m_finishing == nullptr) {
        return false;
    }
    if (m_finishing->IsDone()) {
        m_finishing->Rearm();
    }
    const bool linked = waiter->Job::AddPrerequisite(m_finishing);
    if (linked) {
        m_finishing->Complete();
    }
    return linked;
}
